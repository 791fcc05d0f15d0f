// Bundles the page's modules into the one embedded ui.js; the bridge stays a file of its own.
import { build } from "esbuild";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const outIndex = process.argv.indexOf("--out");
const outfile = outIndex > 0 ? path.resolve(process.argv[outIndex + 1]) : path.join(here, "ui.js");

const bridgeIsExternal = {
  name: "bridge-external",
  setup(b) {
    b.onResolve({ filter: /juce-bridge\.js$/ }, () => ({ path: "./juce-bridge.js", external: true }));
  },
};

await build({
  entryPoints: [path.join(here, "src", "main.js")],
  bundle: true,
  format: "esm",
  charset: "utf8",
  legalComments: "none",
  outfile,
  plugins: [bridgeIsExternal],
  logLevel: "warning",
});
