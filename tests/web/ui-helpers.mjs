// Small helpers for driving the page's controls with the real mouse and keyboard.
import { standIn } from './harness.mjs';

export const knob = (id) => `.knob[data-param="${id}"]`;

export async function centre(page, selector) {
  const box = await page.locator(selector).first().boundingBox();
  if (!box) throw new Error('not on screen: ' + selector);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
}

export const readout = (page, id) => page.locator(`${knob(id)} .knob-readout`).textContent();

// A vertical drag on a knob's dial, one pixel per move event, with an optional pause per move.
export async function dragKnob(page, id, dy, { shift = false, pauseMs = 0 } = {}) {
  const { x, y } = await centre(page, `${knob(id)} .knob-dial`);
  await page.mouse.move(x, y);
  if (shift) await page.keyboard.down('Shift');
  await page.mouse.down();
  const step = Math.sign(dy);
  for (let i = 1; i <= Math.abs(dy); i++) {
    await page.mouse.move(x, y + step * i);
    if (pauseMs) await page.waitForTimeout(pauseMs);
  }
  await page.mouse.up();
  if (shift) await page.keyboard.up('Shift');
}

// The last value the stand-in's relay received for a parameter.
export async function lastPush(page, id) {
  const pushes = await standIn.pushes(page, id);
  return pushes.length ? pushes[pushes.length - 1] : null;
}

export const pushCount = async (page, id) => (await standIn.pushes(page, id)).length;

// The page's own source modules, loaded beside the bundle for their pure functions.
export const withStore = (page, fn, arg) =>
  page.evaluate(async ([src, a]) => {
    const store = await import('/src/store.js');
    // eslint-disable-next-line no-new-func
    return new Function('store', 'arg', `return (${src})(store, arg);`)(store, a);
  }, [fn.toString(), arg]);

export const description = (page, id) =>
  page.evaluate((i) => window.__standInConfig.settings.params.find((p) => p.id === i), id);
