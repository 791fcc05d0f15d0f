// Runs a built standalone program on the display the test command started, with a home
// folder of its own and the view report switched on, and looks at it as a user would:
// the report file, a screenshot of the screen, mouse and keys through xdotool.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function standaloneProgram(build = "effect") {
  const name = build === "synth" ? "VINDREL_SYNTH_STANDALONE" : "VINDREL_STANDALONE";
  const program = process.env[name];
  if (!program || !fs.existsSync(program)) throw new Error(`${name} does not name a built program`);
  return program;
}

// Settings file of the standalone shell, holding a plug-in state given as base64 text.
function writeSettings(home, programName, stateBase64) {
  const folder = path.join(home, ".config");
  fs.mkdirSync(folder, { recursive: true });
  const entries = [];
  if (stateBase64) entries.push(`  <VALUE name="filterState" val="${stateBase64}"/>`);
  const xml = `<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n${entries.join("\n")}\n</PROPERTIES>\n`;
  fs.writeFileSync(path.join(folder, `${programName}.settings`), xml);
}

// The preset folder under a home folder: Documents, then the maker's and the product's folder.
export const presetFolderIn = (home) => path.join(home, "Documents", "Ostwerk", "Vindrel", "Presets");

// `presets` maps preset file names to their text, placed in the preset folder before the start.
export async function startStandalone({ build = "effect", stateBase64 = null, env = {}, presets = {} } = {}) {
  if (!process.env.DISPLAY) throw new Error("no DISPLAY: the test command starts an Xvfb first");
  const program = standaloneProgram(build);
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "vindrel-e2e-"));
  const report = path.join(home, "view-report.json");
  writeSettings(home, path.basename(program), stateBase64);
  for (const [name, text] of Object.entries(presets)) {
    fs.mkdirSync(presetFolderIn(home), { recursive: true });
    fs.writeFileSync(path.join(presetFolderIn(home), name), text);
  }

  const log = fs.openSync(path.join(home, "program.log"), "w");
  const child = spawn(program, [], {
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_DATA_HOME: path.join(home, ".local", "share"),
      XDG_CACHE_HOME: path.join(home, ".cache"),
      VINDREL_VIEW_REPORT: report,
      ...env,
    },
    stdio: ["ignore", log, log],
    detached: true, // its own process group, so that stopping it also ends its browser process
  });
  let exited = null;
  child.on("exit", (code, signal) => { exited = { code, signal }; });

  const app = {
    home,
    report,
    child,
    get exited() { return exited; },
    log: () => fs.readFileSync(path.join(home, "program.log"), "utf8"),

    // The next report written after `since` (ms since the epoch), parsed.
    async waitForReport({ timeoutMs = 30000, since = 0 } = {}) {
      const end = Date.now() + timeoutMs;
      while (Date.now() < end) {
        if (exited) throw new Error(`program exited (${JSON.stringify(exited)}):\n${app.log()}`);
        try {
          const stat = fs.statSync(report);
          if (stat.mtimeMs >= since && stat.size > 0) return JSON.parse(fs.readFileSync(report, "utf8"));
        } catch { /* not written yet, or half-way through its move */ }
        await sleep(100);
      }
      throw new Error(`no view report within ${timeoutMs} ms:\n${app.log()}`);
    },

    windowId() {
      const out = execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--pid", String(child.pid)],
        { encoding: "utf8", timeout: 20000 });
      return out.trim().split("\n").filter(Boolean).pop();
    },

    // Screen position and size of the program's main window.
    geometry() {
      const out = execFileSync("xdotool", ["getwindowgeometry", "--shell", app.windowId()], { encoding: "utf8" });
      const g = Object.fromEntries(out.trim().split("\n").map((l) => l.split("=")));
      return { x: +g.X, y: +g.Y, width: +g.WIDTH, height: +g.HEIGHT };
    },

    xdotool(...args) {
      return execFileSync("xdotool", args.map(String), { encoding: "utf8" });
    },

    screenshot(file) {
      fs.mkdirSync(path.dirname(file), { recursive: true });
      execFileSync("import", ["-window", "root", file]);
      return file;
    },

    async stop() {
      const signalGroup = (signal) => { try { process.kill(-child.pid, signal); } catch { /* already gone */ } };
      if (!exited) {
        signalGroup("SIGTERM");
        for (let i = 0; i < 50 && !exited; ++i) await sleep(100);
      }
      signalGroup("SIGKILL");
      fs.closeSync(log);
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
  return app;
}
