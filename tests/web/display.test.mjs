// The spectrum display (through a canvas spy: what is drawn in which colour), the meters and
// the playing step.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowsing, stopBrowsing, openPage, standIn, waitBooted } from "./harness.mjs";

let server, browser;
before(async () => ({ server, browser } = await startBrowsing()));
after(() => stopBrowsing({ server, browser }));

// Records, per draw (from one clearRect to the next), every fill, stroke and text with its colour.
function canvasSpy() {
  const P = CanvasRenderingContext2D.prototype;
  const draws = [];
  window.__draws = draws;
  const wrap = (name, record) => {
    const original = P[name];
    P[name] = function (...args) {
      if (this.canvas.classList.contains("spectrum")) record(this, args);
      return original.apply(this, args);
    };
  };
  let points = 0;
  wrap("clearRect", (ctx) => draws.push({ w: ctx.canvas.width, h: ctx.canvas.height, ops: [] }));
  wrap("beginPath", () => { points = 0; });
  wrap("lineTo", () => { points++; });
  wrap("moveTo", () => { points++; });
  const last = () => draws[draws.length - 1].ops;
  wrap("stroke", (ctx) => last().push({ op: "stroke", style: ctx.strokeStyle, width: ctx.lineWidth, points }));
  wrap("fill", (ctx) => last().push({ op: "fill", style: ctx.fillStyle, points }));
  wrap("fillText", (ctx, [text, x, y]) => last().push({ op: "text", text, style: ctx.fillStyle, font: ctx.font, x, y }));
}

const lastDraw = (page) => page.evaluate(() => window.__draws[window.__draws.length - 1]);
const frameOf = (extra) => ({
  input: -30, output: -6, step: 2, lfo1: 0, lfo2: 0,
  spectrum: Array(240).fill(-120), curve1: Array(240).fill(30), curve2: Array(240).fill(-6), ...extra,
});

test("display: grid, labels and 0 dB line before a frame; spectrum and both curves after", async () => {
  const { page, errors, close } = await openPage(browser, server, {
    native: { hold: { getFrame: true }, values: { f1_type: 21, f2_type: 2 }, echo: false },
    init: canvasSpy,
  });
  try {
    await waitBooted(page);
    await page.evaluate(() => window.dispatchEvent(new Event("resize")));
    await page.waitForFunction(() => window.__draws.length > 0);
    const empty = await lastDraw(page);
    assert.deepEqual(empty.ops.filter((o) => o.op === "text").map((o) => o.text), ["100", "1k", "10k", "0 dB"]);
    assert.deepEqual(empty.ops.filter((o) => o.op === "stroke").map((o) => o.style),
      [...Array(8).fill("#23241c"), "rgba(217, 208, 167, 0.35)"]);
    assert.equal(empty.ops.filter((o) => o.op === "fill").length, 0);

    await page.evaluate((f) => {
      window.__standIn.frame = f;
      window.__standIn.hold.getFrame = false;
      window.__standIn.release("getFrame");
    }, frameOf());
    await page.waitForFunction(() => window.__draws.at(-1).ops.some((o) => o.op === "fill"));
    const full = (await lastDraw(page)).ops;
    const plots = full.filter((o) => o.points >= 240);
    assert.deepEqual(plots.map((o) => [o.op, o.style]), [
      ["fill", "rgba(111, 160, 141, 0.28)"],
      ["stroke", "#6fa08d"],
      ["stroke", "#4a7a93"],
      ["stroke", "#d1a53a"],
    ]);
    assert.deepEqual(plots.map((o) => o.width ?? null), [null, 1, 2, 2]);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("display: a bypassed filter and one-level lists draw no curve; slot B recolours the spectrum only", async () => {
  const { page, close } = await openPage(browser, server, {
    native: { values: { f1_type: 21, f2_type: 0 }, echo: false, frame: frameOf({ curve1: [3] }) },
    init: canvasSpy,
  });
  try {
    await waitBooted(page);
    await page.waitForTimeout(900);
    let plots = (await lastDraw(page)).ops.filter((o) => o.points >= 240).map((o) => o.style);
    assert.deepEqual(plots, ["rgba(111, 160, 141, 0.28)", "#6fa08d"]);

    // Filter 2 leaves bypass: its curve shows at the next frame.
    await standIn.setNative(page, "f2_type", 5);
    await page.waitForFunction(() => window.__draws.at(-1).ops.some((o) => o.style === "#d1a53a"));

    await page.click(".ab-slot >> text=B");
    await page.waitForFunction(() => document.documentElement.classList.contains("slot-b"));
    await page.waitForTimeout(100);
    plots = (await lastDraw(page)).ops.filter((o) => o.points >= 240).map((o) => o.style);
    assert.deepEqual(plots, ["rgba(111, 144, 160, 0.28)", "#6f90a0", "#d1a53a"]);
  } finally {
    await close();
  }
});

test("display: labels keep their size relative to the design at zoom 0.5 with pixel ratio 2", async () => {
  const { page, close } = await openPage(browser, server, {
    native: { echo: false, hold: { getFrame: true } },
    viewport: { width: 680, height: 480 },
    deviceScaleFactor: 2,
    init: canvasSpy,
  });
  try {
    await waitBooted(page);
    await page.evaluate(() => window.dispatchEvent(new Event("resize")));
    await page.waitForFunction(() => window.__draws.length > 0);
    const draw = await lastDraw(page);
    const css = await page.evaluate(() => document.querySelector("canvas.spectrum").offsetWidth);
    assert.equal(draw.w, css); // half the design size, twice the pixels
    const label = draw.ops.find((o) => o.text === "1k");
    assert.match(label.font, /^10px /);
  } finally {
    await close();
  }
});

test("meters and the playing step follow each frame", async () => {
  const { page, close } = await openPage(browser, server, { native: { echo: false, hold: { getFrame: true } } });
  try {
    await waitBooted(page);
    const cases = [
      // input, output, step -> input fill right, output fill right, output clipping, lit bar
      [-30, 0, 3, "50%", "0%", false, 3],
      [-80, 0.1, 3, "100%", "0%", true, 3],
      [0, -60, -1, "0%", "100%", false, -1],
      [12, -45, 15, "0%", "75%", false, 15],
      [-15, -200, 16, "25%", "100%", false, -1],
    ];
    for (const [input, output, step, inRight, outRight, clipping, lit] of cases) {
      await page.evaluate((f) => { window.__standIn.frame = f; }, frameOf({ input, output, step }));
      await standIn.release(page, "getFrame");
      await page.waitForFunction(() => window.__standIn.callsOf("getFrame").length > window.__standIn.answered.filter((a) => a.name === "getFrame").length);
      const seen = await page.evaluate(() => {
        const fills = document.querySelectorAll(".meter-fill");
        const bars = document.querySelectorAll(".meter");
        return [
          fills[0].style.right, fills[1].style.right, bars[1].classList.contains("clipping"),
          bars[0].classList.contains("clipping"),
          [...document.querySelectorAll(".seq-bar")].map((b) => b.classList.contains("current")),
        ];
      });
      assert.deepEqual(seen.slice(0, 4), [inRight, outRight, clipping, false], `frame ${input}/${output}`);
      assert.deepEqual(seen[4], Array.from({ length: 16 }, (_, i) => i === lit), `step ${step}`);
    }
  } finally {
    await close();
  }
});
