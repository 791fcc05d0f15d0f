// End to end in the real editor: the standalone program under Xvfb (WebKitGTK), a state with
// known values, the view report the page writes, a screenshot, and a knob dragged with xdotool.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawn, execFileSync } from "node:child_process";
import { root, startServer, launchBrowser, openPage, waitBooted, loadSettingsDump } from "../web/harness.mjs";
import { settingsFile, writeSettings, readSavedValues } from "./juce-state.mjs";

const program = process.env.VINDREL_STANDALONE || path.join(root, "build/Vindrel_artefacts/Release/Standalone/Vindrel");
const outputDir = process.env.VINDREL_TEST_OUTPUT || path.join(root, "build/test-output");
const settings = loadSettingsDump();
const desc = Object.fromEntries(settings.params.map((p) => [p.id, p]));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function toNorm(d, v) {
  if (d.kind === "toggle") return v >= 0.5 ? 1 : 0;
  if (d.kind === "combo") return d.choices.length > 1 ? v / (d.choices.length - 1) : 0;
  const p = Math.min(1, Math.max(0, (v - d.min) / (d.max - d.min)));
  return d.skew === 1 ? p : Math.pow(p, d.skew);
}

// Known values: every default, with a spread of kinds changed.
const known = Object.fromEntries(settings.params.map((p) => [p.id, p.def]));
Object.assign(known, {
  mode: 1, routing: 2, f1_type: 45, f1_cutoff: 640, f1_reso: 0.3, f2_type: 5, f2_pan: -0.5, inGain: -12,
  lfo2_sync: 1, lfo1_rate: 4, seq_len: 5, seq_step3: 0.75, mod3_src: 2, mod3_dst: 8, mod3_amt: -0.5,
  osc_tune: 12, fx_type: 16, fx_time: 700, dist_type: 3, dist_pos: 1,
});

let display = process.env.DISPLAY;
let xvfb = null;
let home;

before(async () => {
  assert.ok(fs.existsSync(program), `standalone program not built: ${program}`);
  if (!display) {
    // Outside scripts/test.sh: a private display of our own.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vindrel-x-"));
    const fd = path.join(dir, "display");
    xvfb = spawn("sh", ["-c", `exec Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1200x24 3>"${fd}"`], { stdio: "ignore" });
    for (let i = 0; i < 100 && !(fs.existsSync(fd) && fs.readFileSync(fd, "utf8").trim()); i++) await sleep(50);
    display = ":" + fs.readFileSync(fd, "utf8").trim();
  }
  home = fs.mkdtempSync(path.join(os.tmpdir(), "vindrel-home-"));
  fs.mkdirSync(outputDir, { recursive: true });
});

after(() => {
  if (xvfb) xvfb.kill();
});

const x = (cmd, args) => execFileSync(cmd, args, { env: { ...process.env, DISPLAY: display }, encoding: "utf8" });

function startProgram(report) {
  const env = {
    ...process.env, DISPLAY: display, HOME: home, VINDREL_VIEW_REPORT: report,
    XDG_CONFIG_HOME: path.join(home, ".config"), XDG_DATA_HOME: path.join(home, ".local/share"),
    XDG_CACHE_HOME: path.join(home, ".cache"),
  };
  const log = fs.openSync(path.join(outputDir, "editor-e2e.log"), "a");
  const child = spawn(program, [], { env, stdio: ["ignore", log, log] });
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  return { child, exited };
}

async function waitForFile(file, ms, newerThan = 0) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try {
      const st = fs.statSync(file);
      if (st.mtimeMs > newerThan && st.size > 0) return JSON.parse(fs.readFileSync(file, "utf8"));
    } catch {}
    await sleep(100);
  }
  throw new Error(`no view report in ${file} after ${ms} ms`);
}

// The web view is the one window of the design size (zoom 100 %); its position on the screen.
function webViewOrigin() {
  const tree = x("xwininfo", ["-root", "-tree"]);
  const m = tree.split("\n").map((l) => /\s1360x960[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+)/.exec(l)).filter(Boolean).pop();
  if (!m) throw new Error("no 1360x960 window on the display:\n" + tree);
  return { left: Number(m[1]), top: Number(m[2]) };
}

async function quit({ child, exited }) {
  child.kill("SIGINT"); // the program saves its state and quits as on a system request
  const timer = setTimeout(() => child.kill("SIGKILL"), 10000);
  const result = await exited;
  clearTimeout(timer);
  return result;
}

// Where the page puts a control at the design size, measured in headless Chromium.
async function controlCentre(selector) {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const { page, close } = await openPage(browser, server, { native: { echo: false } });
    await waitBooted(page);
    const box = await page.locator(selector).boundingBox();
    await close();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  } finally {
    await browser.close();
    await server.close();
  }
}

const positionsOf = (values) => Object.fromEntries(settings.params.map((p) => [p.name, toNorm(p, values[p.id])]));

function assertReportMatches(report, values) {
  const expected = positionsOf(values);
  assert.deepEqual(Object.keys(report), Object.keys(expected));
  const off = Object.keys(expected).filter((name) => Math.abs(report[name] - expected[name]) > 1e-4);
  assert.deepEqual(off.map((n) => [n, report[n], expected[n]]), []);
}

test("the real editor: report of a known state, a screenshot, a knob dragged with the mouse", { timeout: 180000 }, async () => {
  const knob = await controlCentre('[data-param="f1_reso"] .knob-dial');
  const cfg = settingsFile(home, "Vindrel");
  writeSettings(cfg, known, { uiScale: 100, updateCheck: false });
  const report = path.join(home, "view-report.json");

  const run = startProgram(report);
  try {
    // The start-up report shows every parameter at its normalised value.
    const first = await waitForFile(report, 60000);
    assertReportMatches(first, known);

    await sleep(1500); // the first frames are drawn
    const origin = webViewOrigin();
    const shot = path.join(outputDir, "editor-100.png");
    x("import", ["-window", "root", "-crop", `1360x960+${origin.left}+${origin.top}`, "+repage", shot]);
    console.log(`editor screenshot: ${shot}`);
    const colours = Number(x("convert", [shot, "-format", "%k", "info:"]));
    assert.ok(colours > 2000, `the screenshot has ${colours} colours`);
    // A panel (Filter 1, left column) stands out from the backdrop beside the stage's edge.
    const spread = Number(x("convert", [shot, "-crop", "300x280+16+90", "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:"]));
    assert.ok(spread > 0.03, `the filter panel shows detail (${spread})`);

    // Drag the knob up by 60 screen pixels: 0.006 per pixel moves it by 0.36.
    const sx = Math.round(origin.left + knob.x);
    const sy = Math.round(origin.top + knob.y);
    x("xdotool", ["mousemove", String(sx), String(sy)]);
    await sleep(200);
    x("xdotool", ["mousedown", "1"]);
    for (let i = 1; i <= 12; i++) {
      x("xdotool", ["mousemove", String(sx), String(sy - 5 * i)]);
      await sleep(30);
    }
    x("xdotool", ["mouseup", "1"]);
    await sleep(500);
  } finally {
    await quit(run);
  }

  // The host holds the dragged value...
  const saved = readSavedValues(cfg);
  assert.ok(saved.f1_reso > known.f1_reso + 0.2, `resonance after the drag: ${saved.f1_reso}`);
  for (const id of ["f1_cutoff", "seq_len", "mode"]) assert.ok(Math.abs(saved[id] - known[id]) < 1e-3, id);

  // ...and a new window over that state reports exactly it.
  const before = fs.statSync(report).mtimeMs;
  const again = startProgram(report);
  try {
    const second = await waitForFile(report, 60000, before);
    assertReportMatches(second, { ...known, ...saved });
  } finally {
    await quit(again);
  }
});
