// The spectrum display, the level meters and the light on the playing sequencer step.
import { values } from "./store.js";
import { stepBars } from "./controls.js";
import { app } from "./state.js";
import { el } from "./dom.js";

export const DB_TOP = 24;
export const DB_BOTTOM = -72;

export let displayCanvas = null;
export let meterUI = null;
let shownStep = -1;
let drawQueued = false;

export function createDisplay() {
  const wrap = el("div", "display-wrap");
  displayCanvas = el("canvas", "display spectrum");
  wrap.append(displayCanvas);
  return wrap;
}

export function cssVar(name, fallback) {
  const v = getComputedStyle(document.documentElement).getPropertyValue(name).trim();
  return v || fallback;
}

export function sizeCanvas(canvas) {
  const rect = canvas.getBoundingClientRect();
  const r = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(rect.width * r));
  const h = Math.max(1, Math.round(rect.height * r));
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  const k = w / Math.max(1, canvas.offsetWidth);
  return { w, h, k };
}

export const hzToX = (f, w) => (w * Math.log(f / 20)) / Math.log(1000);
export const dbToY = (db, h) => (h * (DB_TOP - db)) / (DB_TOP - DB_BOTTOM);

function plot(ctx, levels, w, h, closed) {
  const n = levels.length;
  ctx.beginPath();
  for (let i = 0; i < n; i++) {
    const x = (i / (n - 1)) * w;
    const y = Math.min(h, Math.max(0, dbToY(levels[i], h)));
    if (i === 0) ctx.moveTo(x, y);
    else ctx.lineTo(x, y);
  }
  if (closed) {
    ctx.lineTo(w, h);
    ctx.lineTo(0, h);
    ctx.closePath();
  }
}

const isPlot = (list) => Array.isArray(list) && list.length > 1;

export function drawDisplay() {
  const canvas = displayCanvas;
  if (!canvas || !canvas.isConnected) return;
  const { w, h, k } = sizeCanvas(canvas);
  const ctx = canvas.getContext("2d");
  ctx.clearRect(0, 0, w, h);

  const gridLine = (f) => {
    const x = Math.round(hzToX(f, w)) + 0.5;
    ctx.beginPath();
    ctx.moveTo(x, 0);
    ctx.lineTo(x, h);
    ctx.stroke();
    return x;
  };
  ctx.lineWidth = 1;
  ctx.strokeStyle = cssVar("--scope-grid", "#23241c");
  for (const f of [50, 200, 500, 2000, 5000]) gridLine(f);

  const labelColour = cssVar("--text-dim", "#8d8f77");
  ctx.font = `${10 * k}px ${cssVar("--font", "Arial")}`;
  ctx.fillStyle = labelColour;
  for (const [f, text] of [[100, "100"], [1000, "1k"], [10000, "10k"]]) {
    ctx.strokeStyle = cssVar("--scope-grid", "#23241c");
    const x = gridLine(f);
    ctx.fillText(text, x + 4 * k, h - 6 * k);
  }

  const y0 = Math.round(dbToY(0, h)) + 0.5;
  ctx.strokeStyle = cssVar("--scope-threshold", "rgba(217,208,167,.35)");
  ctx.beginPath();
  ctx.moveTo(0, y0);
  ctx.lineTo(w, y0);
  ctx.stroke();
  ctx.fillStyle = labelColour;
  ctx.fillText("0 dB", 4 * k, y0 - 4 * k);

  const frame = app.frame;
  if (!frame) return;

  if (isPlot(frame.spectrum)) {
    plot(ctx, frame.spectrum, w, h, true);
    ctx.fillStyle = cssVar("--scope-level", "rgba(111,160,141,.28)");
    ctx.fill();
    plot(ctx, frame.spectrum, w, h, false);
    ctx.strokeStyle = cssVar("--accent-deep", "#6fa08d");
    ctx.lineWidth = 1 * k;
    ctx.stroke();
  }
  const curves = [
    ["curve1", "f1_type", "--data-1", "#4a7a93"],
    ["curve2", "f2_type", "--data-3", "#d1a53a"],
  ];
  for (const [key, typeId, token, fallback] of curves) {
    if (!isPlot(frame[key]) || values[typeId] === 0) continue;
    plot(ctx, frame[key], w, h, false);
    ctx.strokeStyle = cssVar(token, fallback);
    ctx.lineWidth = 2 * k;
    ctx.stroke();
  }
}

// Draws once on the next animation frame, however often it is asked for before then.
export function requestDraw() {
  if (drawQueued) return;
  drawQueued = true;
  requestAnimationFrame(() => {
    drawQueued = false;
    drawDisplay();
  });
}

export function createMeters() {
  const root = el("div", "meters");
  const bars = {};
  for (const [key, label] of [["input", "In"], ["output", "Out"]]) {
    const bar = el("div", "meter");
    const fill = el("div", "meter-fill");
    bar.append(fill);
    root.append(el("span", "meter-label", label), bar);
    bars[key] = { bar, fill };
  }
  meterUI = {
    root,
    set(record) {
      for (const key of ["input", "output"]) {
        const level = Number(record && record[key]);
        if (!Number.isFinite(level)) continue;
        const share = Math.min(1, Math.max(0, (level + 60) / 60));
        bars[key].fill.style.right = 100 - 100 * share + "%";
        if (key === "output") bars[key].bar.classList.toggle("clipping", level > 0);
      }
    },
  };
  return root;
}

export function showStep(index) {
  if (index === shownStep) return;
  if (stepBars[shownStep]) stepBars[shownStep].classList.remove("current");
  if (Number.isInteger(index) && index >= 0 && index < 16 && stepBars[index]) stepBars[index].classList.add("current");
  shownStep = index;
}
