// The parameter store and the controls, driven with the real mouse and keyboard in Chromium
// against the stand-in native side.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowsing, stopBrowsing, openPage, waitBooted, standIn } from './harness.mjs';
import { knob, centre, readout, dragKnob, lastPush, pushCount, withStore, description } from './ui-helpers.mjs';

let server, browser;
before(async () => ({ server, browser } = await startBrowsing()));
after(() => stopBrowsing({ server, browser }));

async function booted(native = {}) {
  const opened = await openPage(browser, server, { native });
  await waitBooted(opened.page);
  // The last start-up read-back runs 800 ms after boot; let it pass so it cannot mask a fault.
  await opened.page.waitForTimeout(900);
  return opened;
}

const near = (actual, expected, eps, what) =>
  assert.ok(Math.abs(actual - expected) <= eps, `${what}: ${actual} is not within ${eps} of ${expected}`);

test('formatValue and parseTypedValue, as tables', async () => {
  const { page, close } = await booted();
  try {
    const rows = await withStore(page, (store) => {
      const d = (unit, min = -1e6, max = 1e6) => ({ unit, min, max, skew: 1 });
      const formats = [
        ['Hz', 12000, '12.0 kHz'], ['Hz', 1200, '1.20 kHz'], ['Hz', 640, '640 Hz'], ['Hz', 64.26, '64.3 Hz'],
        ['dB', 0.06, '+0.1 dB'], ['dB', 0.04, '0.0 dB'], ['dB', -3.25, '-3.3 dB'],
        ['bipct', 0.25, '+25%'], ['bipct', 0.004, '0%'], ['bipct', -0.12, '-12%'], ['pct', 0.5, '50%'],
        ['s', 0.005, '5 ms'], ['s', 2.5, '2.50 s'], ['ms', 1500, '1.50 s'], ['ms', 5, '5.0 ms'], ['ms', 37.5, '38 ms'],
        ['lfoHz', 0.25, '0.250 Hz'], ['lfoHz', 2, '2.00 Hz'], ['st', 12, '+12.00 st'], ['st', -0.5, '-0.50 st'],
        ['deg', 89.6, '90°'], ['int', 7.5, '8'], [undefined, 0.125, '0.13'],
      ].map(([unit, v, want]) => ({ what: `format ${unit} ${v}`, got: store.formatValue(d(unit), v), want }));
      const parses = [
        ['Hz', 20, 20000, '1.5k', 1500], ['Hz', 20, 20000, '2 kHz', 2000], ['dB', -24, 24, '2,5', 2.5],
        ['pct', 0, 1, '50', 0.5], ['bipct', -1, 1, '-12 %', -0.12], ['s', 0.001, 5, '300 ms', 0.3],
        ['ms', 1, 2000, '0.5 s', 500], ['dB', -24, 24, '.5', 0.5], ['dB', -24, 24, '+3db', 3],
        ['dB', -24, 24, '99', 24], ['Hz', 20, 20000, '-5', 20], ['st', -48, 48, '7 st', 7],
        ['dB', -24, 24, 'abc', null], ['dB', -24, 24, '5.', null], ['dB', -24, 24, '', null],
        ['dB', -24, 24, '   ', null], ['dB', -24, 24, '1e3', null], ['dB', -24, 24, '--1', null],
      ].map(([unit, min, max, text, want]) => ({
        what: `parse ${unit} "${text}"`, got: store.parseTypedValue(d(unit, min, max), text), want,
      }));
      return [...formats, ...parses];
    });
    for (const row of rows) {
      if (typeof row.want === 'number') near(row.got, row.want, 1e-9, row.what);
      else assert.equal(row.got, row.want, row.what);
    }
  } finally {
    await close();
  }
});

test('toNorm and fromNorm round trip on every slider of the description', async () => {
  const { page, close } = await booted();
  try {
    const worst = await page.evaluate(async () => {
      const store = await import('/src/store.js');
      let worst = { err: 0 };
      for (const p of window.__standInConfig.settings.params.filter((q) => q.kind === 'slider')) {
        for (const pos of [0, 0.1, 0.25, 0.5, 0.77, 1]) {
          const err = Math.abs(store.toNorm(p, store.fromNorm(p, pos)) - pos);
          if (err > worst.err) worst = { err, id: p.id, pos };
        }
        const ends = [store.toNorm(p, p.min), store.toNorm(p, p.max), store.toNorm(p, p.min - 1), store.toNorm(p, p.max + 1)];
        if (ends.join() !== '0,1,0,1') return { err: 1, id: p.id, ends };
      }
      return worst;
    });
    assert.ok(worst.err < 1e-9, JSON.stringify(worst));
    const cutoff = await description(page, 'f1_cutoff');
    const mid = await withStore(page, (store, d) => [store.toNorm(d, 640), store.fromNorm(d, 2)], cutoff);
    near(mid[0], 0.5, 1e-6, 'a centred range puts its centre at 0.5');
    assert.equal(mid[1], 20000, 'fromNorm clamps the position');
  } finally {
    await close();
  }
});

test('wire format of each kind: slider value from the position, combo position, toggle boolean', async () => {
  const { page, close } = await booted();
  try {
    const cutoff = await description(page, 'f1_cutoff');
    await dragKnob(page, 'f1_cutoff', -20);
    const expected = await withStore(page, (s, d) => s.fromNorm(d, s.toNorm(d, 1200) + 20 * 0.006), cutoff);
    const push = await lastPush(page, 'f1_cutoff');
    assert.equal(push.kind, 'slider');
    near(push.value, expected, 1e-3, 'the relay gets the value of the page position');
    assert.equal(await readout(page, 'f1_cutoff'), await withStore(page, (s, [d, v]) => s.formatValue(d, v), [cutoff, expected]));

    await page.click('[data-param="mode"] button:has-text("Synth")');
    assert.deepEqual([(await lastPush(page, 'mode')).value], [1]);
    await page.selectOption('[data-param="routing"] select', '3');
    assert.equal((await lastPush(page, 'routing')).value, 1);
    await page.selectOption('[data-param="f1_type"] select', '53');
    near((await lastPush(page, 'f1_type')).value, 53 / 57, 1e-12, 'filter type position');
    await page.selectOption('[data-param="osc_type"] select', '0');
    assert.equal((await lastPush(page, 'osc_type')).value, 0);

    await page.click('[data-param="lfo1_sync"]');
    assert.equal((await lastPush(page, 'lfo1_sync')).value, true);
    await page.click('[data-param="lfo1_sync"]');
    assert.equal((await lastPush(page, 'lfo1_sync')).value, false);
    assert.equal(await page.locator('[data-param="lfo1_sync"].on').count(), 0);
  } finally {
    await close();
  }
});

test('knob: drag 0.006 per pixel, Shift 0.0015, wheel, double-click to default', async () => {
  const { page, close } = await booted();
  try {
    await dragKnob(page, 'f1_reso', -50);
    assert.equal(await readout(page, 'f1_reso'), '60%');
    await dragKnob(page, 'f1_reso', -100, { shift: true });
    assert.equal(await readout(page, 'f1_reso'), '75%');
    await dragKnob(page, 'f1_reso', 160);
    assert.equal(await readout(page, 'f1_reso'), '0%', 'the drag stops at the end of the range');
    near((await lastPush(page, 'f1_reso')).value, 0, 1e-9, 'relay at the bottom');

    const { x, y } = await centre(page, `${knob('f1_reso')} .knob-dial`);
    await page.mouse.move(x, y);
    await page.mouse.wheel(0, -120);
    await page.mouse.wheel(0, -1);
    await page.waitForTimeout(50);
    assert.equal(await readout(page, 'f1_reso'), '2%', 'each wheel event is 0.01 whatever its size');
    await page.mouse.wheel(0, 40);
    await page.waitForTimeout(50);
    assert.equal(await readout(page, 'f1_reso'), '1%');
    const scrolled = await page.evaluate(() => document.scrollingElement.scrollTop);
    assert.equal(scrolled, 0);

    await page.dblclick(`${knob('f1_reso')} .knob-dial`);
    assert.equal(await readout(page, 'f1_reso'), '30%');
    near((await lastPush(page, 'f1_reso')).value, 0.3, 1e-6, 'default pushed');
  } finally {
    await close();
  }
});

test('Seq Length moves under the wheel and under slow drags, and stays an integer', async () => {
  const { page, close } = await booted();
  try {
    const { x, y } = await centre(page, `${knob('seq_len')} .knob-dial`);
    await page.mouse.move(x, y);
    await page.mouse.wheel(0, 50);
    await page.waitForTimeout(50);
    assert.equal(await readout(page, 'seq_len'), '15', 'one wheel event moves one step');
    await page.mouse.wheel(0, -50);
    await page.mouse.wheel(0, -50);
    await page.waitForTimeout(50);
    assert.equal(await readout(page, 'seq_len'), '16', 'the wheel stops at the end');

    // 30 one-pixel moves: 0.18 of the travel, each far below one step of 1/15.
    await dragKnob(page, 'seq_len', 30, { pauseMs: 2 });
    assert.equal(await readout(page, 'seq_len'), '13');
    const pushes = (await standIn.pushes(page, 'seq_len')).map((p) => p.value);
    assert.ok(pushes.every((v) => Number.isInteger(v)), 'only whole lengths reach the relay: ' + pushes);
    assert.equal(pushes[pushes.length - 1], 13);
    assert.equal(await page.locator('.seq-bar.dimmed').count(), 3, 'bars past the length are dimmed');

    // A typed 7.6 is written as 8.
    await page.click(`${knob('seq_len')} .knob-readout`);
    await page.keyboard.type('7.6');
    await page.keyboard.press('Enter');
    assert.equal(await readout(page, 'seq_len'), '8');
    assert.equal((await lastPush(page, 'seq_len')).value, 8);
  } finally {
    await close();
  }
});

test('late relay echoes do not rewind a knob, an amount bar or a sequencer stroke', async () => {
  const { page, close } = await booted({ echoDelayMs: 120 });
  try {
    await dragKnob(page, 'f1_reso', -100, { pauseMs: 4 });
    let values = (await standIn.pushes(page, 'f1_reso')).map((p) => p.value);
    assert.ok(values.every((v, i) => i === 0 || v >= values[i - 1] - 1e-12), 'every move builds on the last one');
    near(values[values.length - 1], 0.9, 1e-6, 'the whole drag arrived');
    assert.equal(await readout(page, 'f1_reso'), '90%');
    await page.waitForTimeout(300);
    assert.equal(await readout(page, 'f1_reso'), '90%', 'after the echoes the knob stays');

    // Amount bar: a drag of half the bar's width moves the amount by 1.
    const bar = await centre(page, '.amount-bar[data-param="mod1_amt"]');
    await page.mouse.move(bar.x, bar.y);
    await page.mouse.down();
    const half = Math.round(bar.box.width / 2);
    for (let i = 1; i <= half; i++) {
      await page.mouse.move(bar.x + i, bar.y);
      await page.waitForTimeout(4);
    }
    await page.mouse.up();
    values = (await standIn.pushes(page, 'mod1_amt')).map((p) => p.value);
    assert.ok(values.every((v, i) => i === 0 || v >= values[i - 1] - 1e-12), 'amount moves monotonically');
    near(values[values.length - 1], (half / bar.box.width) * 2, 1e-6, 'amount after half a bar');
    await page.waitForTimeout(300);
    assert.equal(await page.locator('.amount-bar[data-param="mod1_amt"] .amount-text').textContent(), '+100%');

    // Shift: a quarter of the travel for the same distance.
    await page.dblclick('.amount-bar[data-param="mod1_amt"]');
    await page.keyboard.down('Shift');
    await page.mouse.move(bar.x, bar.y);
    await page.mouse.down();
    await page.mouse.move(bar.x - half, bar.y, { steps: 10 });
    await page.mouse.up();
    await page.keyboard.up('Shift');
    await page.waitForTimeout(40);
    near((await lastPush(page, 'mod1_amt')).value, -(half / bar.box.width) * 0.5, 1e-6, 'Shift drag: a whole bar is 0.5');
  } finally {
    await close();
  }
});

test('sequencer: one stroke paints every bar it passes; above the area is +1, left of it nothing', async () => {
  const { page, close } = await booted({ echoDelayMs: 80 });
  try {
    const area = (await page.locator('.seq-bars').boundingBox());
    const top = area.y + 1;
    await page.mouse.move(area.x + 2, top);
    await page.mouse.down();
    for (let i = 1; i <= 40; i++) {
      await page.mouse.move(area.x + 2 + ((area.width - 4) * i) / 40, top + ((area.height - 2) * i) / 40 / 4);
      await page.waitForTimeout(3);
    }
    await page.mouse.up();
    await page.waitForTimeout(250);
    const values = await page.evaluate(() => {
      const v = window.__standIn.values;
      return Array.from({ length: 16 }, (_, s) => v['seq_step' + s]);
    });
    values.forEach((v, s) => assert.ok(v >= 0.45 && v <= 1, `step ${s} painted in the upper half: ${v}`));
    assert.ok(values.every((v, s) => s === 0 || v <= values[s - 1]), 'the stroke sloped down: ' + values);
    assert.ok(values.every((v) => Math.abs(v * 100 - Math.round(v * 100)) < 1e-6), 'two decimals: ' + values);

    // From the middle of bar 2, out over the top edge while captured: +1.
    const bar2 = await centre(page, '.seq-bar[data-param="seq_step2"]');
    await page.mouse.move(bar2.x, bar2.y);
    await page.mouse.down();
    await page.mouse.move(bar2.x, area.y - 30, { steps: 4 });
    await page.mouse.up();
    await page.waitForTimeout(40);
    assert.equal((await lastPush(page, 'seq_step2')).value, 1);

    // Out to the left of the area paints nothing more.
    const before = await pushCount(page, 'seq_step0');
    const bar0 = await centre(page, '.seq-bar[data-param="seq_step0"]');
    await page.mouse.move(bar0.x, bar0.y + 20);
    await page.mouse.down();
    await page.waitForTimeout(40);
    const firstValue = (await lastPush(page, 'seq_step0')).value;
    await page.mouse.move(area.x - 40, bar0.y - 40, { steps: 5 });
    await page.mouse.up();
    await page.waitForTimeout(40);
    assert.equal(await pushCount(page, 'seq_step0'), before + 1, 'only the press painted');
    assert.equal((await lastPush(page, 'seq_step0')).value, firstValue);

    // A double-click writes 0 (its second press does not paint).
    await page.dblclick('.seq-bar[data-param="seq_step5"]', { position: { x: 4, y: 4 } });
    await page.waitForTimeout(40);
    assert.equal((await lastPush(page, 'seq_step5')).value, 0);
  } finally {
    await close();
  }
});

test('typing a value: Enter, Tab and blur commit; Escape cancels; clicking away changes nothing', async () => {
  const { page, close } = await booted({ echoDelayMs: 10 });
  const clickAway = () => page.mouse.click(680, 940);
  try {
    // Click-away on readouts shown in other units than the parameter's.
    await page.selectOption('[data-param="fx_type"] select', '16'); // a reverb: the readout is a tenth
    assert.equal(await readout(page, 'fx_time'), '38 ms');
    for (const id of ['f1_cutoff', 'osc_release', 'fx_time', 'lfo1_phase', 'f2_pan', 'env_release']) {
      const shown = await readout(page, id);
      const pushes = await pushCount(page, id);
      await page.click(`${knob(id)} .knob-readout`);
      assert.equal(await page.locator(`${knob(id)}.editing`).count(), 1);
      await clickAway();
      await page.waitForTimeout(30);
      assert.equal(await pushCount(page, id), pushes, `${id}: clicking away sends nothing`);
      assert.equal(await readout(page, id), shown, `${id}: clicking away keeps "${shown}"`);
      assert.equal(await page.locator(`${knob(id)}.editing`).count(), 0);
    }

    // The field reads back: Enter on the unchanged text keeps the value too.
    await page.click(`${knob('f1_cutoff')} .knob-readout`);
    const filled = await page.locator(`${knob('f1_cutoff')} .knob-input`).inputValue();
    assert.equal(await withStore(page, (s, t) => s.parseTypedValue({ unit: 'Hz', min: 20, max: 20000, skew: 1 }, t), filled), 1200);
    await page.keyboard.type('1.5k');
    await page.keyboard.press('Enter');
    assert.equal(await readout(page, 'f1_cutoff'), '1.50 kHz');
    near((await lastPush(page, 'f1_cutoff')).value, 1500, 1e-3, 'typed cutoff');

    // Escape: nothing is written, also not by the blur that follows.
    const pushes = await pushCount(page, 'f1_reso');
    await page.click(`${knob('f1_reso')} .knob-readout`);
    await page.keyboard.type('80');
    await page.keyboard.press('Escape');
    await clickAway();
    assert.equal(await readout(page, 'f1_reso'), '30%');
    assert.equal(await pushCount(page, 'f1_reso'), pushes);

    // Keys typed into the field stay there (Space would otherwise reach the page).
    const keyEvents = await page.evaluate(() => {
      window.__keys = 0;
      document.addEventListener('keydown', () => window.__keys++);
      return true;
    });
    assert.ok(keyEvents);
    await page.click(`${knob('f1_reso')} .knob-readout`);
    await page.keyboard.type('80 ');
    assert.equal(await page.evaluate(() => window.__keys), 0, 'no key reaches the page');
    await page.keyboard.press('Tab');
    assert.equal(await readout(page, 'f1_reso'), '80%');

    // Blur with changed text commits; text that does not parse changes nothing.
    await page.click(`${knob('osc_release')} .knob-readout`);
    await page.keyboard.type('1.5');
    await clickAway();
    assert.equal(await readout(page, 'osc_release'), '1.50 s');
    await page.click(`${knob('osc_release')} .knob-readout`);
    await page.keyboard.type('abc');
    await page.keyboard.press('Enter');
    assert.equal(await readout(page, 'osc_release'), '1.50 s');

    // Beyond the range: the nearest end.
    await page.click(`${knob('f1_drive')} .knob-readout`);
    await page.keyboard.type('99 dB');
    await page.keyboard.press('Enter');
    assert.equal(await readout(page, 'f1_drive'), '+36.0 dB');
  } finally {
    await close();
  }
});

// A quick spin at a user's pace: notches 10 ms apart, each echo 40 ms late, so the echo of
// one notch lands after the next notch.
const SPINS = [
  { what: 'knob', at: `${knob('f1_reso')} .knob-dial`, id: 'f1_reso', notches: 20, dy: -100, want: 0.5 },
  { what: 'knob, downward, the delta\'s size ignored', at: `${knob('f2_reso')} .knob-dial`, id: 'f2_reso', notches: 20, dy: 3, want: 0.1 },
  { what: 'knob with Shift', at: `${knob('f1_mix')} .knob-dial`, id: 'f1_mix', notches: 20, dy: -100, shift: true, from: 0.5, want: 0.54 },
  { what: 'integer knob, a whole step a notch', at: `${knob('seq_len')} .knob-dial`, id: 'seq_len', notches: 6, dy: 120, want: 10 },
  { what: 'amount bar', at: '.amount-bar[data-param="mod1_amt"]', id: 'mod1_amt', notches: 20, dy: -1, want: 0.2 },
];

test('a quick wheel spin loses no notch while the echoes come back late', async () => {
  const { page, close } = await booted({ echoDelayMs: 40, values: { f1_mix: 0.5 } });
  try {
    for (const spin of SPINS) {
      const { x, y } = await centre(page, spin.at);
      await page.mouse.move(x, y);
      if (spin.shift) await page.keyboard.down('Shift');
      for (let i = 0; i < spin.notches; i++) {
        await page.mouse.wheel(0, spin.dy);
        await page.waitForTimeout(10);
      }
      if (spin.shift) await page.keyboard.up('Shift');
      await page.waitForTimeout(200);
      const pushes = (await standIn.pushes(page, spin.id)).map((p) => p.value);
      assert.equal(pushes.length, spin.notches, `${spin.what}: one write a notch`);
      const up = spin.dy < 0;
      assert.ok(pushes.every((v, i) => i === 0 || (up ? v > pushes[i - 1] : v < pushes[i - 1])),
        `${spin.what}: every notch steps on from the last one: ${pushes}`);
      near(pushes.at(-1), spin.want, 1e-6, `${spin.what}: the last write`);
      near((await standIn.values(page))[spin.id], spin.want, 1e-6, `${spin.what}: what the plug-in holds`);
      const desc = await description(page, spin.id);
      const shown = await withStore(page, (s, [d, v]) => s.formatValue(d, v), [desc, spin.want]);
      const text = spin.id === 'mod1_amt'
        ? await page.locator(`${spin.at} .amount-text`).textContent()
        : await readout(page, spin.id);
      assert.equal(text, shown, `${spin.what}: the control shows where the spin ended`);
    }
  } finally {
    await close();
  }
});

test('a report that is not an echo shows at once while a notch is still on its way', async () => {
  // The notch's write takes 500 ms to reach the plug-in; meanwhile the host automates the knob.
  const { page, close } = await booted({ latencyMs: 500 });
  try {
    const { x, y } = await centre(page, `${knob('f1_reso')} .knob-dial`);
    await page.mouse.move(x, y);
    await page.mouse.wheel(0, -100);
    await standIn.setNative(page, 'f1_reso', 0.9);
    assert.equal(await readout(page, 'f1_reso'), '90%', 'the automation shows at once');
    await page.waitForTimeout(800);
    near((await standIn.values(page)).f1_reso, 0.31, 1e-6, 'the notch landed after the automation');
    assert.equal(await readout(page, 'f1_reso'), '31%', 'the page shows what the plug-in holds');
  } finally {
    await close();
  }
});

// A drag whose release the control never sees must still end: the press is on the control,
// the button comes up elsewhere, or the capture is taken away, or the release is lost and the
// pointer comes back with no button held.
const refusedCapture = () => {
  const grant = Element.prototype.setPointerCapture;
  Element.prototype.setPointerCapture = function (id) {
    if (window.__refuseCapture) throw new DOMException('refused', 'NotFoundError');
    return grant.call(this, id);
  };
  const swallow = (e) => { if (window.__loseRelease) e.stopImmediatePropagation(); };
  for (const type of ['pointerup', 'mouseup']) window.addEventListener(type, swallow, true);
  document.addEventListener('pointerdown', (e) => { window.__pointerId = e.pointerId; }, true);
};

const ENDINGS = [
  {
    what: 'released elsewhere on the page, capture refused',
    refuse: true,
    end: async (page, away) => {
      await page.mouse.move(away.x, away.y, { steps: 4 });
      await page.mouse.up();
    },
  },
  {
    what: 'capture taken away while the button is held',
    refuse: false,
    end: async (page, away, back, counts) => {
      await page.evaluate(() => {
        const id = window.__pointerId;
        const holder = [...document.querySelectorAll('*')].find((n) => n.hasPointerCapture(id));
        holder.releasePointerCapture(id);
      });
      const before = await counts();
      await page.mouse.move(back.x + 12, back.y - 16, { steps: 6 });
      assert.deepEqual(await counts(), before, 'moves after the loss write nothing');
      await page.mouse.move(away.x, away.y, { steps: 4 });
      await page.mouse.up();
    },
  },
  {
    what: 'release lost, then a move with no button held',
    refuse: true,
    end: async (page, away) => {
      await page.evaluate(() => { window.__loseRelease = true; });
      await page.mouse.up();
      await page.evaluate(() => { window.__loseRelease = false; });
      await page.mouse.move(away.x, away.y, { steps: 4 });
    },
  },
];

const DRAGGED = [
  {
    what: 'knob', at: `${knob('f1_reso')} .knob-dial`, root: knob('f1_reso'), ids: ['f1_reso'],
    path: (p) => [{ x: p.x, y: p.y - 6 }, { x: p.x, y: p.y - 12 }],
    native: ['f1_reso', 0.9],
    shows: (page) => readout(page, 'f1_reso'), shown: '90%',
  },
  {
    what: 'amount bar', at: '.amount-bar[data-param="mod1_amt"]', root: '.amount-bar[data-param="mod1_amt"]', ids: ['mod1_amt'],
    path: (p) => [{ x: p.x + 10, y: p.y }, { x: p.x + 20, y: p.y }],
    native: ['mod1_amt', -0.9],
    shows: (page) => page.locator('.amount-bar[data-param="mod1_amt"] .amount-text').textContent(), shown: '-90%',
  },
  {
    what: 'sequencer stroke', at: '.seq-bar[data-param="seq_step3"]', root: null,
    ids: Array.from({ length: 16 }, (_, s) => 'seq_step' + s),
    path: (p, bar) => [{ x: p.x + bar.width / 2, y: p.y - 10 }, { x: p.x + bar.width * 1.2, y: p.y - 14 }],
    native: ['seq_step3', 0.9],
    shows: (page) => page.$eval('.seq-bar[data-param="seq_step3"] .seq-fill', (f) => f.style.top + ' ' + f.style.height),
    shown: '5% 45%',
  },
];

test('a drag ends when its release is not seen by the control: knob, amount bar, sequencer stroke', async (t) => {
  for (const control of DRAGGED) {
    for (const ending of ENDINGS) {
      await t.test(`${control.what}, ${ending.what}`, async () => {
        const { page, close } = await openPage(browser, server, { native: { echoDelayMs: 40 }, init: refusedCapture });
        try {
          await waitBooted(page);
          await page.waitForTimeout(900);
          await page.evaluate((r) => { window.__refuseCapture = r; }, ending.refuse);
          const start = await centre(page, control.at);
          const away = { x: 680, y: 955 }; // the empty strip below the panels
          const counts = async () => Promise.all(control.ids.map((id) => pushCount(page, id)));
          await page.mouse.move(start.x, start.y);
          await page.mouse.down();
          for (const p of control.path(start, start.box)) await page.mouse.move(p.x, p.y, { steps: 2 });
          await ending.end(page, away, start, counts);
          await page.waitForTimeout(200);

          if (control.root) assert.equal(await page.locator(`${control.root}.active`).count(), 0, 'no active look');
          // The relays rule the control again: automation shows.
          await standIn.setNative(page, ...control.native);
          assert.equal(await control.shows(page), control.shown, 'a native change shows');
          // Hovering over the control with no button held moves nothing.
          const before = await counts();
          await page.mouse.move(start.x, start.y + 8, { steps: 3 });
          await page.mouse.move(start.x + 12, start.y - 16, { steps: 6 });
          await page.mouse.move(away.x, away.y, { steps: 3 });
          await page.waitForTimeout(100);
          assert.deepEqual(await counts(), before, 'a hover writes nothing');
        } finally {
          await close();
        }
      });
    }
  }
});

test('the second press of a double-click on the sequencer paints nothing, nor does a drag after it', async () => {
  const { page, close } = await booted({ echoDelayMs: 40 });
  try {
    const bar = await centre(page, '.seq-bar[data-param="seq_step5"]');
    const press = { x: bar.x, y: bar.box.y + bar.box.height * 0.1 };
    await page.mouse.move(press.x, press.y);
    await page.mouse.down();
    await page.mouse.up();
    await page.mouse.down({ clickCount: 2 });
    // Three bars to the right and back, with the button still down.
    await page.mouse.move(press.x + bar.box.width * 3.5, press.y, { steps: 8 });
    await page.mouse.move(press.x, press.y, { steps: 8 });
    await page.mouse.up({ clickCount: 2 });
    await page.waitForTimeout(200);
    const pushes = (await standIn.pushes(page, 'seq_step5')).map((p) => p.value);
    assert.deepEqual(pushes, [0.8, 0], 'the first press paints, the double-click resets');
    for (const s of [6, 7, 8]) assert.equal(await pushCount(page, 'seq_step' + s), 0, `step ${s} not painted`);
    assert.equal((await standIn.values(page)).seq_step5, 0);
  } finally {
    await close();
  }
});
