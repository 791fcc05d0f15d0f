// Reading the relays back into the page, and telling the plug-in what the page shows.
import { PARAMS, values, applyRelayValue, paramOrder, toNorm } from "./store.js";
import { refreshConditionalStates } from "./panels.js";
import { app } from "./state.js";

export function resyncFromPlugin() {
  const bridge = app.bridge;
  if (!bridge) return;
  for (const [id, state] of bridge.sliderStates) {
    const v = state.getScaledValue();
    if (Number.isFinite(v)) applyRelayValue(id, v);
  }
  for (const id of bridge.comboStates.keys()) applyRelayValue(id, bridge.choiceIndex(id));
  for (const [id, state] of bridge.toggleStates) applyRelayValue(id, !!state.getValue());
  refreshConditionalStates();
}

// The 0..1 position of every control, keyed by the host-visible name, in description order.
export function viewReport() {
  const report = {};
  for (const id of paramOrder()) {
    const desc = PARAMS[id];
    const v = values[id];
    let position;
    if (desc.kind === "toggle") position = v ? 1 : 0;
    else if (desc.kind === "combo") {
      const n = Array.isArray(desc.choices) ? desc.choices.length : 0;
      position = n > 1 ? v / (n - 1) : 0;
    } else position = toNorm(desc, v);
    report[desc.name] = position;
  }
  return report;
}

export function reportView() {
  const bridge = app.bridge;
  if (!bridge) return;
  bridge.reportView(JSON.stringify(viewReport())).catch(() => {});
}
