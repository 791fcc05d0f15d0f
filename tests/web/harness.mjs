// Browser-test harness: serves WebUI/ on loopback, builds ui.js for the run, drives Debian's
// Chromium through playwright-core and injects the stand-in native side before the page's scripts.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import http from "node:http";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildPage } from "../../WebUI/build.mjs";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const webui = path.join(root, "WebUI");
const standInSource = fs.readFileSync(path.join(root, "tests/web/stand-in.js"), "utf8");

const MIME = {
  ".html": "text/html", ".css": "text/css", ".js": "text/javascript", ".json": "application/json",
  ".png": "image/png", ".jpg": "image/jpeg", ".svg": "image/svg+xml", ".ttf": "font/ttf",
};

function juceScriptsDir() {
  const candidates = [
    process.env.VINDREL_JUCE_DIR,
    process.env.VINDREL_CACHE && path.join(process.env.VINDREL_CACHE, "juce-8.0.6"),
    path.join(root, ".cache/juce-8.0.6"),
  ].filter(Boolean);
  for (const c of candidates) {
    const dir = path.join(c, "modules/juce_gui_extra/native/javascript");
    if (fs.existsSync(path.join(dir, "index.js"))) return dir;
  }
  throw new Error("JUCE's front-end library not found: set VINDREL_JUCE_DIR or VINDREL_CACHE");
}

// The framework's two files are not committed; copy them in as the C++ build does.
export function ensureJuceFiles() {
  const target = path.join(webui, "juce");
  const names = ["index.js", "check_native_interop.js"];
  if (names.every((n) => fs.existsSync(path.join(target, n)))) return;
  const from = juceScriptsDir();
  fs.mkdirSync(target, { recursive: true });
  for (const n of names) fs.copyFileSync(path.join(from, n), path.join(target, n));
}

// The settings dump the stand-in answers getSettings with: $VINDREL_SETTINGS_DUMP (a getSettings
// record), else WebUI/params.json, the record that the development-data tool writes from the real
// processor with "presets" as a plain list; that list becomes a presets state on "Init".
export function loadSettingsDump() {
  const file = process.env.VINDREL_SETTINGS_DUMP || path.join(webui, "params.json");
  const rec = JSON.parse(fs.readFileSync(file, "utf8"));
  const presets = Array.isArray(rec.presets)
    ? { current: "Init", presets: rec.presets, folder: "/tmp/Presets" }
    : rec.presets || { current: "Init", presets: [], folder: "/tmp/Presets" };
  return {
    synth: rec.synth === true,
    params: rec.params,
    filterGroups: rec.filterGroups,
    abSlot: rec.abSlot ?? 0,
    uiScale: rec.uiScale ?? 100,
    updateCheck: rec.updateCheck !== false,
    version: rec.version ?? "0.1.8",
    update: rec.update ?? "",
    presets,
  };
}

let built = null;
async function builtScript() {
  if (!built) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vindrel-ui-"));
    built = await buildPage(path.join(dir, "ui.js"));
  }
  return built;
}

// Serves WebUI/ read-only; ui.js comes from this run's own build so that parallel runs and a
// stale WebUI/ui.js never mix. `server.files` maps a path ("/_shot-x.json") to text served
// instead of the disk, for development-view fixtures.
export async function startServer() {
  const files = new Map();
  ensureJuceFiles();
  const uiJs = await builtScript();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let rel = decodeURIComponent(url.pathname);
    if (rel === "/") rel = "/index.html";
    if (rel === "/favicon.ico") {
      res.writeHead(204).end(); // the browser asks on its own; the page has none
      return;
    }
    if (files.has(rel)) {
      res.writeHead(200, { "content-type": MIME[path.extname(rel)] || "application/octet-stream", "cache-control": "no-store" });
      res.end(files.get(rel));
      return;
    }
    const file = rel === "/ui.js" ? uiJs : path.join(webui, path.normalize(rel));
    if (rel !== "/ui.js" && !file.startsWith(webui + path.sep)) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "content-type": MIME[path.extname(file).toLowerCase()] || "application/octet-stream", "cache-control": "no-store" });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, files, close: () => new Promise((r) => server.close(r)) };
}

function chromiumPath() {
  if (process.env.VINDREL_CHROMIUM) return process.env.VINDREL_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("chromium not found on PATH (or set VINDREL_CHROMIUM)");
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync",
    ],
  });
}

// Opens the page. With `native` (an object of stand-in options, or true) the stand-in is
// injected first: { settings, values, latencyMs, echoDelayMs, echo, hold, delay, frame }.
// Without it the page runs as the development view. `url` adds a query or fragment.
// One loopback server and one browser, shared by the tests of a file.
export async function startBrowsing() {
  return { server: await startServer(), browser: await launchBrowser() };
}

export async function stopBrowsing({ server, browser }) {
  await browser?.close();
  await server?.close();
}

export async function openPage(browser, server, { native = true, viewport = { width: 1360, height: 960 }, url = "", deviceScaleFactor = 1, init, beforeGoto } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e));
  page.on("console", (m) => { if (m.type() === "error") errors.push(new Error(m.text())); });
  if (init) await page.addInitScript(init);
  if (native) {
    const config = { settings: loadSettingsDump(), ...(native === true ? {} : native) };
    await page.addInitScript(`window.__standInConfig = ${JSON.stringify(config)};\n${standInSource}`);
  }
  if (beforeGoto) await beforeGoto(page);
  await page.goto(server.url + url);
  return { page, context, errors, close: () => context.close() };
}

// Helpers that read the stand-in's records.
export const standIn = {
  calls: (page, name) => page.evaluate((n) => window.__standIn.calls.filter((c) => !n || c.name === n), name),
  // Relay messages reach the side a task later, as on the real message thread: the pushes
  // are read once those sent so far have landed.
  pushes: async (page, id) => {
    await page.waitForFunction(() => window.__standIn.relaysInFlight === 0);
    return page.evaluate((i) => window.__standIn.pushes.filter((p) => !i || p.id === i), id);
  },
  reports: (page) => page.evaluate(() => window.__standIn.reports.map((r) => JSON.parse(r.text))),
  release: (page, name) => page.evaluate((n) => window.__standIn.release(n), name),
  set: (page, key, value) => page.evaluate(([k, v]) => { window.__standIn[k] = v; }, [key, value]),
  setNative: (page, id, v) => page.evaluate(([i, x]) => window.__standIn.setNative(i, x), [id, v]),
  emit: (page, eventId, payload) => page.evaluate(([e, p]) => window.__standIn.emit(e, p), [eventId, payload]),
  values: (page) => page.evaluate(() => ({ ...window.__standIn.values })),
};

// Waits until the page has built its panels (the settings record arrived and boot ran).
export async function waitBooted(page) {
  await page.waitForFunction(() => document.querySelectorAll("#grid .panel").length > 0, null, { timeout: 10000 });
}
