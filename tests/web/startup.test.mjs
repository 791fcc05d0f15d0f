// Start-up, read-backs, refreshes, the view report and the frame poll, against the stand-in.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowsing, stopBrowsing, openPage, standIn, waitBooted, loadSettingsDump } from "./harness.mjs";

let server, browser;
before(async () => ({ server, browser } = await startBrowsing()));
after(() => stopBrowsing({ server, browser }));

const settings = loadSettingsDump();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Serves the framework's library with one slider state watched, so a test sees when the page
// reads the relay states back.
async function watchReads(page) {
  await page.route("**/juce/index.js", async (route) => {
    const response = await route.fetch();
    const watch = `
      window.__reads = [];
      { const st = sliderStates.get("mix"); const read = st.getScaledValue.bind(st);
        st.getScaledValue = () => { window.__reads.push(performance.now()); return read(); }; }`;
    await route.fulfill({ response, body: (await response.text()) + watch });
  });
}

test("start-up: one getSettings, 93 states, one view report with 93 keys, read-backs at 60/250/800 ms", async () => {
  const { page, errors, close } = await openPage(browser, server, { native: { echo: false }, beforeGoto: watchReads });
  try {
    await waitBooted(page);
    await page.waitForFunction(() => window.__standIn.reports.length > 0);
    // The relays were asked before getSettings was answered, as the real side does.
    const order = await page.evaluate(() => {
      const s = window.__standIn;
      const settingsAt = s.answered.find((a) => a.name === "getSettings").t;
      return { lastRequest: Math.max(...s.relayRequests.map((r) => r.t)), settingsAt, requests: s.relayRequests.length };
    });
    assert.equal(order.requests, 93);
    assert.ok(order.lastRequest <= order.settingsAt);

    await page.waitForFunction(() => window.__reads.length >= 4);
    await sleep(300);
    // Reads of one slider state: the first read, then no sooner than 60, 250 and 800 ms after it
    // (timers only promise the lower bound; a loaded machine runs them late).
    const reads = await page.evaluate(() => window.__reads);
    assert.equal(reads.length, 4, `reads at ${reads.map((t) => t - reads[0])}`);
    const offsets = reads.map((t) => t - reads[0]);
    [60, 250, 800].forEach((ms, i) => assert.ok(offsets[i + 1] >= ms - 1, `reads at ${offsets}`));
    const calls = await standIn.calls(page);
    assert.equal(calls.filter((c) => c.name === "getSettings").length, 1);
    const reports = await standIn.reports(page);
    assert.equal(reports.length, 1);
    assert.equal(Object.keys(reports[0]).length, 93);
    assert.deepEqual(Object.keys(reports[0]), settings.params.map((p) => p.name));
    // Relay reports are never pushed back.
    assert.equal((await standIn.pushes(page)).length, 0);
    assert.equal(await page.textContent("#version"), "v" + settings.version);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("a value the relay held before the subscriptions shows by the last read-back", async () => {
  // The first answer to each state's request lands before the page subscribes; the page must
  // read it back. Native values differ from the defaults so that the read-back shows.
  const { page, close } = await openPage(browser, server, {
    native: { values: { f1_cutoff: 5000, mode: 1, lfo1_sync: true }, echo: false },
  });
  try {
    await waitBooted(page);
    await sleep(900);
    const view = await page.evaluate(() => {
      const knob = document.querySelector('[data-param="f1_cutoff"] .knob-readout');
      const mode = document.querySelector('[data-param="mode"] .toggle.on');
      return { cutoff: knob && knob.textContent, mode: mode && mode.textContent };
    });
    assert.equal(view.cutoff, "5.00 kHz");
    assert.equal(view.mode, "Synth");
  } finally {
    await close();
  }
});

test("refresh on 'shown' and on a poll gap, once per pending refresh", async () => {
  const { page, close } = await openPage(browser, server, { native: { echo: false } });
  try {
    await waitBooted(page);
    await page.waitForFunction(() => window.__standIn.reports.length === 1);
    const settingsCalls = async () => (await standIn.calls(page, "getSettings")).length;
    assert.equal(await settingsCalls(), 1);

    // Three "shown" events while the first refresh is pending start one refresh.
    await page.evaluate(() => {
      window.__standIn.hold.getSettings = true;
      for (let i = 0; i < 3; i++) window.__standIn.emit("shown", null);
    });
    await sleep(100);
    assert.equal(await settingsCalls(), 2);
    await page.evaluate(() => {
      window.__standIn.hold.getSettings = false;
      window.__standIn.release("getSettings");
    });
    await page.waitForFunction(() => window.__standIn.reports.length === 2);
    // One after the answer starts another.
    await standIn.emit(page, "shown", null);
    await page.waitForFunction(() => window.__standIn.reports.length === 3);
    assert.equal(await settingsCalls(), 3);

    // The page's timers held back after a frame answer, as in a hidden window: a poll gap.
    await page.evaluate(() => {
      const s = window.__standIn;
      s.onAnswer = (name) => {
        if (name !== "getFrame") return;
        s.onAnswer = null;
        setTimeout(() => {
          const end = performance.now() + 700;
          while (performance.now() < end);
        }, 0);
      };
    });
    await page.waitForFunction(() => window.__standIn.reports.length === 4);
    assert.equal(await settingsCalls(), 4);
  } finally {
    await close();
  }
});

test("one frame call in flight while the native side holds its answers back", async () => {
  const { page, errors, close } = await openPage(browser, server, { native: { echo: false } });
  try {
    await waitBooted(page);
    await page.waitForFunction(() => window.__standIn.callsOf("getFrame").length >= 3);
    const pending = () => page.evaluate(() => {
      const s = window.__standIn;
      return s.callsOf("getFrame").length - s.answered.filter((a) => a.name === "getFrame").length;
    });
    await page.evaluate(() => {
      window.__standIn.hold.getFrame = true;
    });
    await sleep(700);
    assert.equal(await pending(), 1, "exactly one getFrame waits while answers are held");
    // Held for longer than the bound: the next cycle starts, and the late answer is ignored.
    await page.waitForFunction(() => {
      const s = window.__standIn;
      return s.callsOf("getFrame").length - s.answered.filter((a) => a.name === "getFrame").length >= 2;
    }, null, { timeout: 5000 });
    assert.equal(await pending(), 2);
    // Answers number their frames by step. The late answer (step 1) is not drawn; the current
    // cycle's (step 2) is.
    const litAfterOne = () => page.evaluate(async () => {
      window.__standIn.releaseOne("getFrame");
      await new Promise((r) => setTimeout(r, 50));
      return [...document.querySelectorAll(".seq-bar")].findIndex((b) => b.classList.contains("current"));
    });
    await page.evaluate(() => {
      let n = 0;
      window.__standIn.answers.getFrame = () => ({ input: -60, output: -60, step: ++n, spectrum: [0, 0], curve1: [0, 0], curve2: [0, 0] });
    });
    const before = await page.evaluate(() => [...document.querySelectorAll(".seq-bar")].findIndex((b) => b.classList.contains("current")));
    assert.equal(await litAfterOne(), before, "the late answer is not drawn");
    assert.equal(await litAfterOne(), 2);
    await page.evaluate(() => {
      const s = window.__standIn;
      s.answers.getFrame = null;
      s.hold.getFrame = false;
      s.release("getFrame");
    });
    // Back to a steady poll with answers: about one call per 33 ms + a frame, never more than one at a time.
    const inFlight = await page.evaluate(async () => {
      const s = window.__standIn;
      let max = 0;
      const start = performance.now();
      while (performance.now() - start < 500) {
        const pending = s.calls.filter((c) => c.name === "getFrame").length - s.answered.filter((a) => a.name === "getFrame").length;
        max = Math.max(max, pending);
        await new Promise((r) => setTimeout(r, 5));
      }
      return max;
    });
    assert.ok(inFlight <= 1, `at most one frame call pending, saw ${inFlight}`);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
