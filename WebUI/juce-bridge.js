import * as Juce from "./juce/index.js";

// The page's only link to the native side; null outside the plug-in's web view.
export function createBridge() {
  const data = window.__JUCE__ && window.__JUCE__.initialisationData;
  if (!data || !Array.isArray(data.__juce__platform) || data.__juce__platform.length === 0) return null;
  return {
    getSettings: Juce.getNativeFunction("getSettings"),
    reportView: Juce.getNativeFunction("reportView"),
  };
}
