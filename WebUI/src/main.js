// The interface module: makes the bridge, boots the page from the plug-in's settings record
// (or from local files in the development view), keeps it in step with the relays and polls
// the display frame.
import { createBridge } from "../juce-bridge.js";
import { PARAMS, loadSpec, setBridge, setValue, applyRelayValue } from "./store.js";
import { applyStageScale, buildPanels, buildHeader, refreshConditionalStates, renderVersionLine } from "./panels.js";
import { app, viewState } from "./state.js";
import { resyncFromPlugin, reportView } from "./sync.js";
import { createDisplay, createMeters, drawDisplay, requestDraw, showStep, meterUI } from "./display.js";
import { createPresetBar, createAbControl, applyPresetInfo, setAbSlot } from "./presets.js";
import { createGear, createSettingsUI, settingsUI, announceUpdateIfAny } from "./dialogs.js";

export { resyncFromPlugin, reportView };

const READ_BACKS_MS = [60, 250, 800];
const POLL_INTERVAL_MS = 33;
const POLL_GAP_MS = 500;
// A frame answer later than this is given up on; the next cycle starts without it.
const FRAME_WAIT_MS = 1000;
const UPDATE_NOTICE_MS = 2500;

let refreshPending = false;
let lastPoll = 0;

function buildInterface() {
  buildPanels({ display: createDisplay() });
  buildHeader({ presetBar: createPresetBar(), abControl: createAbControl(), meters: createMeters(), gear: createGear() });
}

function subscribe(bridge) {
  const report = (id, v) => {
    applyRelayValue(id, v);
    refreshConditionalStates();
  };
  for (const [id, state] of bridge.sliderStates) {
    state.valueChangedEvent.addListener(() => {
      const v = state.getScaledValue();
      if (Number.isFinite(v)) report(id, v);
    });
  }
  for (const [id, state] of bridge.comboStates) state.valueChangedEvent.addListener(() => report(id, bridge.choiceIndex(id)));
  for (const [id, state] of bridge.toggleStates) state.valueChangedEvent.addListener(() => report(id, !!state.getValue()));
}

export function refreshAfterShown() {
  const bridge = app.bridge;
  if (!bridge || refreshPending) return;
  // Cleared by the answer, not by an animation frame: a hidden page gets none.
  refreshPending = true;
  resyncFromPlugin();
  bridge.getSettings().then((rec) => {
    refreshPending = false;
    if (!rec) return;
    applyPresetInfo(rec.presets);
    setAbSlot(rec.abSlot ?? 0);
    resyncFromPlugin();
    reportView();
  }, () => {
    refreshPending = false;
  });
}

function showFrame(rec) {
  app.frame = rec;
  if (meterUI) meterUI.set(rec);
  showStep(typeof rec.step === "number" ? rec.step : -1);
  drawDisplay();
}

function scheduleNextPoll() {
  setTimeout(() => requestAnimationFrame(pollFrame), POLL_INTERVAL_MS);
}

// One cycle. At most one getFrame is in flight: the next cycle waits for the answer (or gives
// up after FRAME_WAIT_MS), so a stalled message thread never piles up stale frames.
export function pollFrame() {
  const bridge = app.bridge;
  if (!bridge) return;
  const t = performance.now();
  // Timers are held back while the window is out of sight: a long gap means it came back.
  if (lastPoll > 0 && t - lastPoll > POLL_GAP_MS) refreshAfterShown();

  let settled = false;
  const finish = () => {
    if (settled) return false;
    settled = true;
    clearTimeout(giveUp);
    // The gap is measured from here, so a slow answer is not mistaken for a hidden window.
    lastPoll = performance.now();
    scheduleNextPoll();
    return true;
  };
  const giveUp = setTimeout(finish, FRAME_WAIT_MS);
  bridge.getFrame().then((rec) => {
    if (settled) return; // late: its cycle is over
    if (rec && typeof rec === "object" && Object.keys(rec).length > 0) showFrame(rec);
    finish();
  }, () => finish());
}

async function bootWithPlugin(bridge) {
  const rec = await bridge.getSettings();
  if (!rec || !Array.isArray(rec.params)) return;
  app.isSynthVariant = rec.synth === true;
  loadSpec(rec);
  bridge.bindParameters(rec.params);
  buildInterface();
  subscribe(bridge);

  app.versionText = "v" + String(rec.version ?? "") + (app.isSynthVariant ? "  \u00b7  synth" : "");
  viewState.update = rec.update ? String(rec.update) : "";
  setAbSlot(typeof rec.abSlot === "number" ? rec.abSlot : 0);
  settingsUI.setUpdateCheck(rec.updateCheck !== false);
  settingsUI.setScale(rec.uiScale ?? 100);

  applyPresetInfo(rec.presets);
  renderVersionLine(app.versionText);
  refreshConditionalStates();

  resyncFromPlugin();
  for (const ms of READ_BACKS_MS) setTimeout(resyncFromPlugin, ms);

  bridge.onEvent("shown", () => refreshAfterShown());
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") refreshAfterShown();
  });

  reportView();
  requestAnimationFrame(pollFrame);
  setTimeout(announceUpdateIfAny, UPDATE_NOTICE_MS);
}

async function fetchJson(name) {
  const response = await fetch(name, { cache: "no-store" });
  if (!response.ok) throw new Error(name + ": " + response.status);
  return response.json();
}

// The page opened from a local web server: the description and a snapshot come from files.
async function bootDevelopmentView() {
  const desc = await fetchJson("params.json");
  loadSpec(desc);
  buildInterface();
  applyPresetInfo({ current: "Init", presets: Array.isArray(desc.presets) ? desc.presets : [] });

  if (location.hash.replace(/^#/, "").split("-").includes("b")) setAbSlot(1);

  const shot = new URLSearchParams(location.search).get("shot");
  if (shot) {
    const snap = await fetchJson("_shot-" + shot + ".json");
    const snapValues = snap.values && typeof snap.values === "object" ? snap.values : {};
    for (const [id, v] of Object.entries(snapValues)) {
      const d = PARAMS[id];
      if (!d) continue;
      setValue(id, d.kind === "toggle" ? Number(v) > 0.5 : Number(v), false);
    }
    applyPresetInfo({ current: snap.preset ? String(snap.preset) : "Init", presets: Array.isArray(desc.presets) ? desc.presets : [] });
    app.frame = snap;
    showStep(typeof snap.step === "number" ? snap.step : -1);
    if (meterUI) meterUI.set({ input: -9, output: -7 });
  }

  app.versionText = "v0.1.0 - development view";
  renderVersionLine(app.versionText);
  refreshConditionalStates();
  requestDraw();
}

export function boot() {
  document.getElementById("stage").append(createSettingsUI());
  const run = app.bridge ? bootWithPlugin(app.bridge) : bootDevelopmentView();
  return run.catch((e) => console.warn("start-up stopped:", e && e.message ? e.message : e));
}

app.bridge = createBridge();
setBridge(app.bridge);
window.addEventListener("resize", applyStageScale);
window.addEventListener("resize", requestDraw);
applyStageScale();
boot();
