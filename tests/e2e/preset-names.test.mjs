// Preset names beyond ASCII in the real editor: the page starts with such presets in the
// folder, lists them (stepping reaches them by name), saves a name typed with accents, and
// loads it back, all across the web view's bridge in both directions.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { startStandalone, presetFolderIn } from "./harness.mjs";
import { presetNameOfState, valuesOfState } from "./state-block.mjs";
import { controlCentres, pageOrigin, clickAt, closeWindow } from "./window.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const presetText = (cutoff) =>
  `<?xml version="1.0" encoding="UTF-8"?>\r\n<VINDREL>\r\n  <PARAM id="f1_cutoff" value="${cutoff}"/>\r\n</VINDREL>\r\n`;

for (const build of ["effect", "synth"]) {
  test(`${build} build: presets named "Café" and "日本語 pad" list, save as "Ünï" and load back`, { timeout: 180000 }, async () => {
    const [previous, next, save] = await controlCentres([".preset-step >> nth=0", ".preset-step >> nth=1", ".preset-bar .action"]);
    const app = await startStandalone({
      build,
      presets: { "Café.zantopreset": presetText(1234), "日本語 pad.zantopreset": presetText(555) },
    });
    let saved;
    try {
      // The page builds and answers with its report although the settings name both presets.
      const report = await app.waitForReport({ timeoutMs: 60000 });
      assert.equal(Object.keys(report).length, 93);
      await sleep(500);
      const origin = pageOrigin(app);

      // The list runs: 42 factory presets, "Café", "日本語 pad"; back from "Init" is the last.
      await clickAt(app, origin, previous, 800);
      // Saved under a typed name, the sound just loaded from "日本語 pad" (cutoff 555).
      await clickAt(app, origin, save, 400);
      app.xdotool("key", "ctrl+a");
      // xdotool types a capital beyond the keymap in lower case: it goes with Shift held.
      app.xdotool("key", "shift+Udiaeresis");
      app.xdotool("type", "--delay", "80", "nï");
      await sleep(200);
      app.xdotool("key", "Return");
      const written = path.join(presetFolderIn(app.home), "Ünï.zantopreset");
      for (let i = 0; i < 50 && !fs.existsSync(written); i++) await sleep(100);
      assert.deepEqual(fs.readdirSync(presetFolderIn(app.home)).sort(),
        ["Café.zantopreset", "Ünï.zantopreset", "日本語 pad.zantopreset"]);
      const cutoff = /id="f1_cutoff" value="([^"]+)"/.exec(fs.readFileSync(written, "utf8"));
      assert.ok(cutoff && Math.abs(Number(cutoff[1]) - 555) < 0.01, `saved cutoff ${cutoff?.[1]}`);

      // Now "Café", "Ünï", "日本語 pad": back to "Café" (1234), then on to "Ünï" again (555).
      await sleep(300);
      await clickAt(app, origin, previous, 800);
      await clickAt(app, origin, next, 800);
      saved = await closeWindow(app, build);
    } finally {
      await app.stop();
    }
    assert.equal(presetNameOfState(saved), "Ünï");
    assert.ok(Math.abs(valuesOfState(saved).f1_cutoff - 555) < 0.01, `cutoff ${valuesOfState(saved).f1_cutoff}`);
  });
}
