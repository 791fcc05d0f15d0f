// The page's only link to the plug-in: native functions and one relay state per parameter.
import { getNativeFunction, getSliderState, getComboBoxState, getToggleState } from "./juce/index.js";

const NATIVE_FUNCTIONS = [
  "getFrame", "reportView", "getSettings", "setUIScale", "abSetSlot",
  "setUpdateCheck", "loadPreset", "savePreset", "deletePreset", "openAccountPage",
];

// The framework's support script installs a placeholder __JUCE__ with empty lists when the page
// runs in a plain browser, and calls against it never settle: only a listed platform counts.
function hasNativeBackend() {
  const juce = window.__JUCE__;
  const platform = juce && juce.initialisationData && juce.initialisationData.__juce__platform;
  return Array.isArray(platform) && platform.length > 0;
}

export function createBridge() {
  if (!hasNativeBackend()) return null;

  const sliderStates = new Map();
  const comboStates = new Map();
  const toggleStates = new Map();
  const choiceCounts = new Map();

  const comboCount = (id) => {
    const n = choiceCounts.get(id) || 0;
    if (n > 0) return n;
    const state = comboStates.get(id);
    return state && state.properties && Array.isArray(state.properties.choices) ? state.properties.choices.length : 0;
  };

  const bridge = {
    sliderStates,
    comboStates,
    toggleStates,

    bindParameters(params) {
      for (const desc of params || []) {
        if (desc.kind === "combo") {
          comboStates.set(desc.id, getComboBoxState(desc.id));
          choiceCounts.set(desc.id, Array.isArray(desc.choices) ? desc.choices.length : 0);
        } else if (desc.kind === "toggle") {
          toggleStates.set(desc.id, getToggleState(desc.id));
        } else {
          sliderStates.set(desc.id, getSliderState(desc.id));
        }
      }
    },

    pushParam(id, value, position) {
      if (sliderStates.has(id)) {
        sliderStates.get(id).setNormalisedValue(Math.min(1, Math.max(0, position)));
      } else if (comboStates.has(id)) {
        // Converted with the page's own choice count, so it never waits for the relay's list.
        const state = comboStates.get(id);
        const n = comboCount(id);
        const pos = n > 1 ? value / (n - 1) : 0;
        state.value = pos;
        window.__JUCE__.backend.emitEvent(state.identifier, { eventType: "valueChanged", value: pos });
      } else if (toggleStates.has(id)) {
        toggleStates.get(id).setValue(!!value);
      }
    },

    choiceIndex(id) {
      const state = comboStates.get(id);
      const n = comboCount(id);
      if (!state || n <= 1) return 0;
      return Math.floor(state.value * (n - 1) + 0.5);
    },

    onEvent(name, fn) {
      return window.__JUCE__.backend.addEventListener(name, fn);
    },
  };

  for (const name of NATIVE_FUNCTIONS) {
    const call = getNativeFunction(name);
    bridge[name] = (...args) => call(...args);
  }
  return bridge;
}
