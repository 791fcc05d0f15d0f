// The real editor in the standalone program: the page starts, reads the settings and
// writes its view report, naming every parameter.
import { test } from "node:test";
import assert from "node:assert/strict";
import { startStandalone } from "./harness.mjs";

for (const build of ["effect", "synth"]) {
  test(`${build} build: the page reports all 93 parameters`, async () => {
    const app = await startStandalone({ build });
    try {
      const report = await app.waitForReport();
      const names = Object.keys(report);
      assert.equal(names.length, 93);
      for (const name of ["Mode", "Routing", "Filter 1 Cutoff", "Seq Length", "FX Mix"])
        assert.ok(names.includes(name), name);
      for (const value of Object.values(report)) assert.ok(value >= 0 && value <= 1);
      assert.equal(report["Mode"], build === "synth" ? 1 : 0);
    } finally {
      await app.stop();
    }
  });
}
