// The settings gear and dialog, toasts, the account link and the update notice.
// Version texts come from a server: they only ever enter the page as text.
import { app, viewState } from "./state.js";
import { actionButton } from "./panels.js";
import { el, button } from "./dom.js";

export const ZOOM_STEPS = [70, 80, 90, 100, 110, 120];
export let settingsUI = null;
let updateAnnounced = false;
let toast = null;

const stage = () => document.getElementById("stage") || document.body;

export function siteLink(text) {
  const link = button("site-link", text);
  link.addEventListener("click", (e) => {
    e.stopPropagation();
    if (app.bridge) app.bridge.openAccountPage().catch(() => {});
  });
  return link;
}

export function showToast(title, body, { holdMs = 5000, dismissable = false, link = null } = {}) {
  if (toast) toast.close(true);
  const root = el("div", "toast");
  const bodyLine = el("div", "toast-body", body);
  if (link) bodyLine.append(link);
  root.append(el("div", "toast-title", title), bodyLine);
  let closed = false;
  const close = (now) => {
    if (closed) return;
    closed = true;
    if (toast && toast.root === root) toast = null;
    root.classList.remove("visible");
    if (now) root.remove();
    else setTimeout(() => root.remove(), 400);
  };
  if (dismissable) {
    root.classList.add("dismissable");
    root.append(el("div", "toast-dismiss", "click to dismiss"));
    root.addEventListener("click", () => close(false));
  }
  stage().append(root);
  requestAnimationFrame(() => root.classList.add("visible"));
  if (holdMs > 0) setTimeout(() => close(false), holdMs);
  toast = { root, close };
  return toast;
}

const SVG = "http://www.w3.org/2000/svg";

// Eight plain teeth around (12, 12) and a round hole, filled even-odd.
function gearPath() {
  const c = 12, tipR = 10.74, tipHalf = 4.72 / 2, rootR = 7.42, rootHalf = 3.26 / 2, hole = 3.6;
  const pt = (a, along, side) => {
    const x = c + along * Math.sin(a) + side * Math.cos(a);
    const y = c - along * Math.cos(a) + side * Math.sin(a);
    return x.toFixed(2) + " " + y.toFixed(2);
  };
  let d = "";
  for (let k = 0; k < 8; k++) {
    const a = (k * Math.PI) / 4;
    d += (k === 0 ? "M" : "L") + pt(a, rootR, -rootHalf) + "L" + pt(a, tipR, -tipHalf) + "L" + pt(a, tipR, tipHalf) + "L" + pt(a, rootR, rootHalf);
  }
  d += "Z";
  d += `M${c - hole} ${c}a${hole} ${hole} 0 1 0 ${2 * hole} 0a${hole} ${hole} 0 1 0 ${-2 * hole} 0Z`;
  return d;
}

export function createGear() {
  const gear = button("gear");
  gear.title = "Settings";
  gear.setAttribute("aria-label", "Settings");
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("viewBox", "0 0 24 24");
  svg.setAttribute("width", "20");
  svg.setAttribute("height", "20");
  const path = document.createElementNS(SVG, "path");
  path.setAttribute("d", gearPath());
  path.setAttribute("fill", "currentColor");
  path.setAttribute("fill-rule", "evenodd");
  svg.append(path);
  gear.append(svg);
  gear.addEventListener("click", () => settingsUI && settingsUI.toggle());
  return gear;
}

export function createSettingsUI() {
  const overlay = el("div", "overlay");
  overlay.id = "settings-overlay";
  const dialog = el("div", "dialog");
  overlay.append(dialog);

  const zoom = el("select", "field");
  for (const step of ZOOM_STEPS) {
    const option = el("option", "", step + "%");
    option.value = String(step);
    zoom.append(option);
  }
  zoom.value = "100";
  zoom.addEventListener("change", () => {
    if (app.bridge) app.bridge.setUIScale(parseInt(zoom.value, 10)).catch(() => {});
  });
  const zoomRow = el("label", "dialog-row");
  zoomRow.append(el("span", "", "Window size"), zoom);

  const box = el("input");
  box.type = "checkbox";
  box.checked = true;
  box.addEventListener("change", () => {
    if (app.bridge) app.bridge.setUpdateCheck(!!box.checked).catch(() => {});
  });
  const checkRow = el("label", "dialog-row");
  checkRow.append(box, el("span", "", "Tell me when a new version is available"));

  const hint = el("div", "dialog-hint", "Off means the plug-in never contacts the internet on its own.");
  const update = el("div", "dialog-update");
  update.hidden = true;
  const actions = el("div", "dialog-actions");

  dialog.append(el("div", "dialog-title", "Settings"), zoomRow, checkRow, hint, update, actions);

  const isOpen = () => overlay.classList.contains("open");
  const close = () => overlay.classList.remove("open");
  actionButton("Close", close, actions);
  overlay.addEventListener("pointerdown", (e) => {
    if (e.target === overlay) close();
  });

  function render() {
    const v = viewState.update;
    update.replaceChildren();
    update.hidden = !v;
    if (v) update.append(document.createTextNode("Version " + v + " is available - download it from "), siteLink("your account"));
  }

  settingsUI = {
    overlay,
    render,
    isOpen,
    close,
    setUpdateCheck(on) {
      box.checked = !!on;
    },
    setScale(percent) {
      zoom.value = String(percent);
      if (zoom.value !== String(percent)) zoom.selectedIndex = -1;
    },
    toggle() {
      if (isOpen()) {
        close();
        return;
      }
      overlay.classList.add("open");
      render();
      const bridge = app.bridge;
      if (!bridge) return;
      bridge.getSettings().then((rec) => {
        if (!rec) return;
        viewState.update = rec.update ? String(rec.update) : "";
        settingsUI.setUpdateCheck(rec.updateCheck !== false);
        render();
      }, () => {});
    },
  };
  return overlay;
}

export function announceUpdateIfAny() {
  const bridge = app.bridge;
  if (!bridge || updateAnnounced) return;
  bridge.getSettings().then((rec) => {
    const newest = rec && rec.update ? String(rec.update) : "";
    if (!newest || updateAnnounced) return;
    updateAnnounced = true;
    viewState.update = newest;
    const running = (app.versionText || "this version").replace(/^v/, "");
    showToast("Vindrel " + newest + " is available", "You are running " + running + ". Download the new one from ", {
      holdMs: 0, dismissable: true, link: siteLink("your account"),
    });
    if (settingsUI) settingsUI.render();
  }, () => {});
}
