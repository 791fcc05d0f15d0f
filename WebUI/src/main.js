import { createBridge } from "../juce-bridge.js";

// Start-up until the full interface lands: read the settings and report the defaults.
function defaultPosition(p) {
  if (p.kind === "toggle") return p.def ? 1 : 0;
  if (p.kind === "combo") return p.choices.length > 1 ? p.def / (p.choices.length - 1) : 0;
  const linear = (p.def - p.min) / (p.max - p.min);
  return Math.pow(Math.min(1, Math.max(0, linear)), p.skew);
}

async function boot() {
  const status = document.getElementById("status");
  const bridge = createBridge();
  if (!bridge) {
    status.textContent = "v0.1.0 - development view";
    return;
  }
  const settings = await bridge.getSettings();
  status.textContent = "v" + settings.version + (settings.synth ? "  \u00b7  synth" : "");
  const report = {};
  for (const p of settings.params) report[p.name] = defaultPosition(p);
  await bridge.reportView(JSON.stringify(report));
}

boot();
