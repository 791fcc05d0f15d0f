// The preset bar (step, pick, save, delete) and the A/B compare control.
// Preset names come from files in the user's folder: they only ever enter the page as text.
import { app } from "./state.js";
import { resyncFromPlugin } from "./sync.js";
import { requestDraw } from "./display.js";
import { showToast } from "./dialogs.js";
import { el, button } from "./dom.js";
import { sanitisePresetName } from "./preset-name.js";

export const presetState = { current: "Init", presets: [] };
export let presetUI = null;
export const abState = { slot: 0 };
let abControl = null;

const textOf = (x) => (x === undefined || x === null ? "" : String(x));

export function applyPresetInfo(info) {
  if (!info || typeof info !== "object" || Object.keys(info).length === 0) return;
  presetState.current = textOf(info.current);
  presetState.presets = Array.isArray(info.presets)
    ? info.presets.filter((e) => e && typeof e === "object").map((e) => ({
        name: textOf(e.name), factory: e.factory === true, category: textOf(e.category),
      }))
    : [];
  if (presetUI) presetUI.render();
}

const isFactoryName = (name) => presetState.presets.some((e) => e.factory && e.name === name);

function choosePreset(name) {
  if (presetUI) presetUI.closeList();
  const bridge = app.bridge;
  if (bridge) {
    bridge.loadPreset(name).then(applyPresetInfo, () => {});
  } else {
    presetState.current = name;
    if (presetUI) presetUI.render();
  }
}

export function stepPreset(direction) {
  const list = presetState.presets;
  const count = list.length;
  if (count === 0) return;
  const i = list.findIndex((e) => e.name === presetState.current);
  choosePreset(list[(i + direction + count) % count].name);
}

// The plug-in stores the name cleaned as a file name; its answer names that name when the
// save worked. Refusals it would make without a word are told here.
function savePreset(typed) {
  const name = typed.trim();
  if (!name) return;
  const stored = sanitisePresetName(name);
  if (!stored) {
    showToast("Not saved", `"${name}" has nothing left once the characters a file name cannot hold are removed. Save under another name.`);
    return;
  }
  if (isFactoryName(stored)) {
    showToast("Not saved", `"${stored}" is a factory preset and cannot be overwritten. Save under another name.`);
    return;
  }
  const bridge = app.bridge;
  if (!bridge) {
    presetState.current = stored;
    if (presetUI) presetUI.render();
    return;
  }
  bridge.savePreset(name).then((info) => {
    applyPresetInfo(info);
    const answered = info && typeof info.current === "string" ? info.current : null;
    if (answered !== null && answered !== stored && answered !== name) showToast("Not saved", `The preset "${name}" could not be saved.`);
  }, () => {});
}

function deletePreset(name) {
  const bridge = app.bridge;
  if (bridge) bridge.deletePreset(name).then(applyPresetInfo, () => {});
}

export function createPresetBar() {
  const root = el("div", "preset-bar");
  const prev = button("preset-step", "\u2039");
  const display = button("preset-name");
  const field = el("input", "preset-field");
  field.type = "text";
  field.spellcheck = false;
  field.hidden = true;
  const next = button("preset-step", "\u203a");
  const save = button("action", "Save");
  const list = el("div", "preset-list");
  list.hidden = true;
  root.append(prev, display, field, next, save, list);

  let editing = false;

  function renderList() {
    list.replaceChildren();
    const entries = presetState.presets;
    if (entries.length === 0) {
      list.append(el("div", "preset-divider", "no presets found"));
      return;
    }
    let group = null;
    for (const entry of entries) {
      const g = entry.factory ? entry.category : "your presets";
      if (g !== group) {
        list.append(el("div", "preset-divider", g.toLowerCase()));
        group = g;
      }
      const line = el("div", "preset-line");
      if (entry.name === presetState.current) line.classList.add("current");
      const pick = button("preset-pick", entry.name);
      pick.addEventListener("click", () => choosePreset(entry.name));
      line.append(pick);
      if (!entry.factory) {
        const del = button("preset-delete", "\u00d7");
        del.title = "delete preset";
        del.addEventListener("click", (e) => {
          e.stopPropagation();
          deletePreset(entry.name);
        });
        line.append(del);
      }
      list.append(line);
    }
  }

  function render() {
    display.textContent = presetState.current || "Init";
    renderList();
  }

  function closeList() {
    list.hidden = true;
  }

  function endEditing(commit) {
    if (!editing) return;
    editing = false;
    field.hidden = true;
    display.hidden = false;
    if (commit) savePreset(field.value);
  }

  prev.addEventListener("click", () => stepPreset(-1));
  next.addEventListener("click", () => stepPreset(1));
  display.addEventListener("click", () => {
    list.hidden = !list.hidden;
  });
  save.addEventListener("click", () => {
    closeList();
    // A factory preset cannot be saved over, so its name is no useful start.
    field.value = isFactoryName(presetState.current) || presetState.current === "Init" ? "" : presetState.current;
    editing = true;
    display.hidden = true;
    field.hidden = false;
    field.focus();
    field.select();
  });
  field.addEventListener("keydown", (e) => {
    e.stopPropagation();
    if (e.key === "Enter") {
      e.preventDefault();
      endEditing(true);
    } else if (e.key === "Escape") {
      e.preventDefault();
      endEditing(false);
    }
  });
  field.addEventListener("keyup", (e) => e.stopPropagation());
  field.addEventListener("blur", () => endEditing(false));
  document.addEventListener("pointerdown", (e) => {
    if (!root.contains(e.target)) closeList();
  });

  presetUI = { root, render, closeList };
  render();
  return root;
}

function renderAb() {
  if (abControl) abControl.render();
}

// Shows a slot the plug-in already holds (start-up, refresh).
export function setAbSlot(slot) {
  abState.slot = slot === 1 ? 1 : 0;
  renderAb();
}

export function selectSlot(index) {
  if (index === abState.slot) return;
  const bridge = app.bridge;
  if (!bridge) {
    setAbSlot(index);
    return;
  }
  bridge.abSetSlot(index).then((answer) => {
    setAbSlot(answer && typeof answer.slot === "number" ? answer.slot : index);
    applyPresetInfo(answer && answer.presets);
    // Some hosts apply a wholesale change a moment after the call that caused it.
    resyncFromPlugin();
    setTimeout(resyncFromPlugin, 120);
  }, () => {});
}

export function createAbControl() {
  const root = el("div", "ab-control");
  const buttons = ["A", "B"].map((letter, i) => {
    const b = button("toggle ab-slot", letter);
    b.addEventListener("click", () => selectSlot(i));
    root.append(b);
    return b;
  });
  abControl = {
    root,
    render() {
      const slot = abState.slot;
      buttons.forEach((b, i) => b.classList.toggle("on", i === slot));
      document.documentElement.classList.toggle("slot-b", slot === 1);
      buttons[0].title = slot === 0 ? "You are on A" : "Switch to A";
      buttons[1].title = slot === 1 ? "You are on B" : "Switch to B";
      requestDraw();
    },
  };
  abControl.render();
  return root;
}
