// The wire format of every kind, relay reports into the page, the view report, the synth
// version line and the development view.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowsing, stopBrowsing, openPage, standIn, waitBooted, loadSettingsDump } from "./harness.mjs";

let server, browser;
before(async () => ({ server, browser } = await startBrowsing()));
after(() => stopBrowsing({ server, browser }));

const settings = loadSettingsDump();
const desc = Object.fromEntries(settings.params.map((p) => [p.id, p]));
const sel = (id) => `[data-param="${id}"]`;

async function typeInto(page, id, text) {
  await page.click(`${sel(id)} .knob-readout`);
  await page.fill(`${sel(id)} .knob-input`, text);
  await page.press(`${sel(id)} .knob-input`, "Enter");
}

test("wire format: slider value from its position, combo index position, toggle as a real boolean", async () => {
  const { page, errors, close } = await openPage(browser, server, { native: { echo: false } });
  try {
    await waitBooted(page);
    await page.waitForTimeout(900); // the relays' ranges have arrived and the read-backs ran

    await typeInto(page, "f1_cutoff", "640"); // the skew centre: position 0.5
    await page.selectOption(`${sel("routing")} select`, "3");
    await page.click(`${sel("mode")} .toggle >> text=Synth`);
    await page.click(`${sel("lfo1_sync")}`);
    await page.waitForFunction(() => window.__standIn.pushes.length >= 4);

    const pushes = await standIn.pushes(page);
    const byId = Object.fromEntries(pushes.map((p) => [p.id, p.value]));
    assert.ok(Math.abs(byId.f1_cutoff - 640) < 0.5, `cutoff sent as ${byId.f1_cutoff}`);
    assert.equal(byId.routing, 1); // index 3 of 4
    assert.equal(byId.mode, 1); // index 1 of 2
    assert.equal(byId.lfo1_sync, true);
    assert.equal(typeof byId.lfo1_sync, "boolean");
    assert.equal(pushes.length, 4, "one message per change");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("relay reports: a combo position rounds halves upward, non-finite slider values are ignored", async () => {
  const { page, close } = await openPage(browser, server, { native: { echo: false } });
  try {
    await waitBooted(page);
    await page.waitForTimeout(900);
    const shown = () => page.evaluate(() => ({
      routing: document.querySelector('[data-param="routing"] select').value,
      level: document.querySelector('[data-param="f1_level"] .knob-readout').textContent,
    }));
    // Four choices: 0.5 * 3 = 1.5 reads as index 2; 1/3 reads as 1.
    await standIn.emit(page, "__juce__comboBoxrouting", { eventType: "valueChanged", value: 0.5 });
    assert.equal((await shown()).routing, "2");
    await standIn.emit(page, "__juce__comboBoxrouting", { eventType: "valueChanged", value: 1 / 3 });
    assert.equal((await shown()).routing, "1");

    await standIn.emit(page, "__juce__sliderf1_level", { eventType: "valueChanged", value: -6 });
    assert.equal((await shown()).level, "-6.0 dB");
    await standIn.emit(page, "__juce__sliderf1_level", { eventType: "valueChanged", value: null });
    await standIn.emit(page, "__juce__sliderf1_level", { eventType: "valueChanged", value: "abc" });
    assert.equal((await shown()).level, "-6.0 dB");
    assert.equal((await standIn.pushes(page)).length, 0, "relay values are never pushed back");
  } finally {
    await close();
  }
});

test("view report: every position is the page's normalised value; synth build's version line", async () => {
  const values = { mode: 1, f1_cutoff: 640, f1_type: 45, lfo2_sync: true, seq_len: 5, inGain: -12 };
  const { page, close } = await openPage(browser, server, {
    native: { settings: { ...settings, synth: true }, values, echo: false },
  });
  try {
    await waitBooted(page);
    await page.waitForTimeout(900);
    await standIn.emit(page, "shown", null);
    await page.waitForFunction(() => window.__standIn.reports.length === 2);
    const [, report] = await standIn.reports(page);
    const expected = {
      [desc.mode.name]: 1,
      [desc.f1_type.name]: 45 / 57,
      [desc.lfo2_sync.name]: 1,
      [desc.lfo1_sync.name]: 0,
      [desc.seq_len.name]: 4 / 15,
      [desc.inGain.name]: 0.25,
      [desc.f1_cutoff.name]: 0.5,
    };
    for (const [name, v] of Object.entries(expected)) assert.ok(Math.abs(report[name] - v) < 1e-4, `${name}: ${report[name]} vs ${v}`);
    assert.equal(await page.textContent("#version"), `v${settings.version}  \u00b7  synth`);
  } finally {
    await close();
  }
});

test("development view: no native side, description and snapshot from files", async () => {
  const shot = {
    preset: "Dual Peaks",
    values: { f1_type: 0, f1_cutoff: 2000, lfo1_sync: 1, fx_sync: 0.2, nonexistent: 5 },
    spectrum: Array(240).fill(-20),
    curve1: Array(240).fill(0),
    curve2: Array(240).fill(-3),
    step: 4,
  };
  server.files.set("/_shot-test.json", JSON.stringify(shot));
  const { page, errors, close } = await openPage(browser, server, { native: false, url: "?shot=test#x-b" });
  try {
    await waitBooted(page);
    await page.waitForFunction(() => document.getElementById("version").textContent !== "");
    const view = await page.evaluate(() => ({
      version: document.getElementById("version").textContent,
      preset: document.querySelector(".preset-name").textContent,
      cutoff: document.querySelector('[data-param="f1_cutoff"] .knob-readout').textContent,
      sync: document.querySelector('[data-param="lfo1_sync"]').classList.contains("on"),
      fxSync: document.querySelector('[data-param="fx_sync"]').classList.contains("on"),
      slotB: document.documentElement.classList.contains("slot-b"),
      step: [...document.querySelectorAll(".seq-bar")].findIndex((b) => b.classList.contains("current")),
      out: document.querySelectorAll(".meter-fill")[1].style.right,
    }));
    assert.deepEqual(view, {
      version: "v0.1.0 - development view", preset: "Dual Peaks", cutoff: "2.00 kHz",
      sync: true, fxSync: false, slotB: true, step: 4, out: "11.6667%",
    });
    // Each control still works on the page's own store.
    await page.click('[data-param="mode"] .toggle >> text=Synth');
    assert.ok(await page.locator('[data-param="mode"] .toggle.on', { hasText: "Synth" }).count());
    assert.deepEqual(errors.filter((e) => !/__JUCE__/.test(String(e))), []);
  } finally {
    server.files.delete("/_shot-test.json");
    await close();
  }
});

test("a combo with one choice reads as index 0 and is pushed as position 0", async () => {
  const params = settings.params.map((p) => (p.id === "dist_pos" ? { ...p, choices: ["Pre Filter"], max: 0 } : p));
  const { page, close } = await openPage(browser, server, { native: { settings: { ...settings, params }, echo: false } });
  try {
    await waitBooted(page);
    await page.waitForTimeout(900);
    await standIn.emit(page, "__juce__comboBoxdist_pos", { eventType: "valueChanged", value: 0.7 });
    await page.click(`${sel("dist_pos")} .toggle`);
    await page.waitForFunction(() => window.__standIn.pushes.length === 1);
    assert.deepEqual((await standIn.pushes(page)).map((p) => [p.id, p.value]), [["dist_pos", 0]]);
    assert.equal(await page.locator(`${sel("dist_pos")} .toggle.on`).count(), 1);
  } finally {
    await close();
  }
});
