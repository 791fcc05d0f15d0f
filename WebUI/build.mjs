// Joins the page's source modules into the one embedded script module, ui.js.
// Usage: node WebUI/build.mjs [--out FILE]   (default: WebUI/ui.js)
import * as esbuild from "esbuild";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

function outFile(argv) {
  const i = argv.indexOf("--out");
  if (i < 0) return path.join(here, "ui.js");
  if (!argv[i + 1]) throw new Error("--out needs a file name");
  return path.resolve(argv[i + 1]);
}

// The bridge is its own embedded file; the bundle imports it from beside itself.
const bridgeStaysOutside = {
  name: "bridge-stays-outside",
  setup(build) {
    build.onResolve({ filter: /(^|\/)juce-bridge\.js$/ }, () => ({ path: "./juce-bridge.js", external: true }));
  },
};

export async function buildPage(out = path.join(here, "ui.js")) {
  await esbuild.build({
    entryPoints: [path.join(here, "src", "main.js")],
    outfile: out,
    bundle: true,
    format: "esm",
    target: "es2020",
    charset: "utf8",
    legalComments: "none",
    logLevel: "warning",
    plugins: [bridgeStaysOutside],
  });
  return out;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  buildPage(outFile(process.argv.slice(2))).catch((e) => {
    console.error(e.message || e);
    process.exit(1);
  });
}
