// Where the page sits in the standalone program's window, where the page puts its controls,
// and closing the window as a user does.
import assert from "node:assert/strict";
import path from "node:path";
import { standaloneProgram } from "./harness.mjs";
import { savedStateBase64 } from "./state-block.mjs";
import { startServer, launchBrowser, openPage, waitBooted } from "../web/harness.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The centres of the controls that the selectors name, at the design size, measured in
// headless Chromium on a page with these stand-in options.
export async function controlCentres(selectors, native = { echo: false }) {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const { page, close } = await openPage(browser, server, { native });
    await waitBooted(page);
    const centres = [];
    for (const selector of selectors) {
      const box = await page.locator(selector).boundingBox();
      assert.ok(box, `no box for ${selector}`);
      centres.push({ x: box.x + box.width / 2, y: box.y + box.height / 2 });
    }
    await close();
    return centres;
  } finally {
    await browser.close();
    await server.close();
  }
}

// The screen position of the page's top left corner: the web view fills the bottom of the
// window at the design size, inside an even border.
export function pageOrigin(app) {
  const g = app.geometry();
  const border = Math.round((g.width - 1360) / 2);
  return { left: g.x + border, top: g.y + g.height - 960 - border };
}

// Clicks at a point of the page, given in design pixels.
export async function clickAt(app, origin, point, settleMs = 400) {
  app.xdotool("mousemove", origin.left + Math.round(point.x), origin.top + Math.round(point.y));
  await sleep(150);
  app.xdotool("click", 1);
  await sleep(settleMs);
}

// The window's own close button (top right of its title bar) saves the state and quits;
// the answer is the state the program saved.
export async function closeWindow(app, build = "effect") {
  const g = app.geometry();
  app.xdotool("mousemove", g.x + g.width - 22, g.y + 16);
  await sleep(100);
  app.xdotool("click", 1);
  for (let i = 0; i < 100 && !app.exited; i++) await sleep(100);
  assert.ok(app.exited, "the program closes from its close button");
  return savedStateBase64(path.join(app.home, ".config", path.basename(standaloneProgram(build)) + ".settings"));
}
