// The page in the real editor, as a user meets it: a state with known values shows in the
// view report, the window at 100 % shows the panels, and a knob dragged with the mouse moves
// its parameter in the plug-in.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { startStandalone } from "./harness.mjs";
import { stateBase64, valuesOfState } from "./state-block.mjs";
import { controlCentres, pageOrigin, closeWindow } from "./window.mjs";
import { root, loadSettingsDump } from "../web/harness.mjs";

const outputDir = process.env.VINDREL_TEST_OUTPUT || path.join(root, "build", "test-output");
const settings = loadSettingsDump();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function position(d, v) {
  if (d.kind === "toggle") return v >= 0.5 ? 1 : 0;
  if (d.kind === "combo") return d.choices.length > 1 ? v / (d.choices.length - 1) : 0;
  const p = Math.min(1, Math.max(0, (v - d.min) / (d.max - d.min)));
  return d.skew === 1 ? p : Math.pow(p, d.skew);
}

// Every default, with a spread of kinds changed.
const known = Object.fromEntries(settings.params.map((p) => [p.id, p.def]));
Object.assign(known, {
  mode: 1, routing: 2, f1_type: 45, f1_cutoff: 640, f1_reso: 0.3, f2_type: 5, f2_pan: -0.5, inGain: -12,
  lfo2_sync: 1, lfo1_rate: 4, seq_len: 5, seq_step3: 0.75, mod3_src: 2, mod3_dst: 8, mod3_amt: -0.5,
  osc_tune: 12, fx_type: 16, fx_time: 700, dist_type: 3, dist_pos: 1,
});

function assertReportShows(report, values) {
  assert.deepEqual(Object.keys(report), settings.params.map((p) => p.name));
  const off = settings.params
    .filter((p) => Math.abs(report[p.name] - position(p, values[p.id])) > 1e-4)
    .map((p) => [p.name, report[p.name], position(p, values[p.id])]);
  assert.deepEqual(off, [], "positions that differ from the plug-in's values");
}

const magick = (...args) => execFileSync("convert", args, { encoding: "utf8" }).trim();

test("the page in the real editor: known state, screenshot at 100 %, a knob dragged with the mouse, a quick wheel spin", { timeout: 240000 }, async () => {
  const [knob, wheeled] = await controlCentres(['[data-param="f1_reso"] .knob-dial', '[data-param="f2_reso"] .knob-dial']);
  fs.mkdirSync(outputDir, { recursive: true });

  const app = await startStandalone({ stateBase64: stateBase64(known, { uiScale: 100, updateCheck: false }) });
  let saved;
  try {
    assertReportShows(await app.waitForReport({ timeoutMs: 60000 }), known);
    await sleep(1500); // a few frames drawn

    const { left, top } = pageOrigin(app);
    const screen = app.screenshot(path.join(outputDir, "screen.png"));
    const shot = path.join(outputDir, "editor-100.png");
    magick(screen, "-crop", `1360x960+${left}+${top}`, "+repage", shot);
    console.log(`editor screenshot: ${shot}`);
    assert.ok(Number(magick(shot, "-format", "%k", "info:")) > 2000, "the window is not uniform");
    // Filter 1's panel: plate, knobs and text, not the flat backdrop colour.
    const detail = Number(magick(shot, "-crop", "300x270+14+80", "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:"));
    assert.ok(detail > 0.03, `the filter panel shows detail (${detail})`);

    // Drag the resonance knob up by 60 screen pixels (0.006 per pixel: +0.36).
    const sx = left + Math.round(knob.x);
    const sy = top + Math.round(knob.y);
    app.xdotool("mousemove", sx, sy);
    await sleep(200);
    app.xdotool("mousedown", 1);
    for (let i = 1; i <= 12; i++) {
      app.xdotool("mousemove", sx, sy - 5 * i);
      await sleep(30);
    }
    app.xdotool("mouseup", 1);
    await sleep(500);

    // A quick spin: 20 notches up, 10 ms apart, on Filter 2 Resonance (0.01 each: +0.20).
    app.xdotool("mousemove", left + Math.round(wheeled.x), top + Math.round(wheeled.y));
    await sleep(200);
    app.xdotool("click", "--repeat", 20, "--delay", 10, 4);
    await sleep(500);
    saved = await closeWindow(app);
  } finally {
    await app.stop();
  }

  const held = valuesOfState(saved);
  assert.ok(Math.abs(held.f1_reso - (known.f1_reso + 0.36)) < 0.02, `resonance after the drag: ${held.f1_reso}`);
  assert.ok(Math.abs(held.f2_reso - (known.f2_reso + 0.2)) < 1e-3, `resonance after 20 wheel notches: ${held.f2_reso}`);
  for (const id of ["f1_cutoff", "seq_len", "mode", "f1_type"]) assert.ok(Math.abs(held[id] - known[id]) < 1e-3, id);

  // A new window over the plug-in's state reports exactly what the plug-in holds.
  const again = await startStandalone({ stateBase64: saved });
  try {
    assertReportShows(await again.waitForReport({ timeoutMs: 60000 }), { ...known, ...held });
  } finally {
    await again.stop();
  }
});
