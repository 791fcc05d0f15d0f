// The page's source modules import each other without a circle, so each can be loaded and
// understood from the ones below it.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { webui } from "./harness.mjs";

const src = path.join(webui, "src");

function importsOf(file) {
  const text = fs.readFileSync(path.join(src, file), "utf8");
  return [...text.matchAll(/^\s*(?:import|export)\b[^'"]*?\bfrom\s*['"](\.\/[^'"]+)['"]/gm)].map((m) => path.basename(m[1]));
}

// The first circle found by a depth-first walk, as the list of modules on it, or null.
function findCircle(graph) {
  const state = new Map(); // module -> "open" while on the walk's path, "done" after
  const trail = [];
  const walk = (m) => {
    if (state.get(m) === "done") return null;
    if (state.get(m) === "open") return [...trail.slice(trail.indexOf(m)), m];
    state.set(m, "open");
    trail.push(m);
    for (const next of graph.get(m) || []) {
      const circle = walk(next);
      if (circle) return circle;
    }
    trail.pop();
    state.set(m, "done");
    return null;
  };
  for (const m of graph.keys()) {
    const circle = walk(m);
    if (circle) return circle;
  }
  return null;
}

test("the page's modules import each other without a circle", () => {
  const files = fs.readdirSync(src).filter((f) => f.endsWith(".js"));
  const graph = new Map(files.map((f) => [f, importsOf(f).filter((m) => files.includes(m))]));
  assert.ok(graph.get("controls.js").includes("store.js"), "the import reader finds the imports");
  assert.equal(findCircle(graph)?.join(" -> ") ?? null, null);
  // The line the interface stands on.
  const line = ["store.js", "controls.js", "panels.js", "main.js"];
  line.slice(1).forEach((m, i) => assert.ok(graph.get(m).includes(line[i]), `${m} builds on ${line[i]}`));
});
