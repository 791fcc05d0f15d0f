// Panels, layout and styles: structure and geometry at 1360 x 960, stage scaling, the
// conditional dimming and relabelling, and the rules of the two stylesheets.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startBrowsing, stopBrowsing, openPage, waitBooted, standIn, webui } from './harness.mjs';

let server, browser;
before(async () => ({ server, browser } = await startBrowsing()));
after(() => stopBrowsing({ server, browser }));

async function booted(options = {}) {
  const opened = await openPage(browser, server, options);
  await waitBooted(opened.page);
  await opened.page.evaluate(() => document.fonts.ready);
  return opened;
}

test('every parameter has exactly one control, inside its panel, and nothing scrolls', async () => {
  const { page, close } = await booted();
  try {
    const ids = await page.evaluate(() => window.__standInConfig.settings.params.map((p) => p.id));
    assert.equal(ids.length, 93);
    const found = await page.evaluate(() => {
      const count = {};
      for (const node of document.querySelectorAll('[data-param]')) count[node.dataset.param] = (count[node.dataset.param] || 0) + 1;
      return {
        count,
        header: [...document.querySelectorAll('#header-controls [data-param]')].map((n) => n.dataset.param),
      };
    });
    for (const id of ids) assert.equal(found.count[id], 1, `${id} has ${found.count[id] || 0} controls`);
    assert.equal(Object.keys(found.count).length, 93, 'no control for an undescribed identifier');
    assert.deepEqual(found.header.sort(), ['mode', 'routing']);

    const faults = await page.evaluate(() => {
      const out = [];
      const stage = document.getElementById('stage').getBoundingClientRect();
      if (Math.round(stage.width) !== 1360 || Math.round(stage.height) !== 960) out.push('stage ' + stage.width + 'x' + stage.height);
      for (const panel of document.querySelectorAll('.panel')) {
        const r = panel.getBoundingClientRect();
        const cs = getComputedStyle(panel);
        const box = {
          left: r.left + parseFloat(cs.borderLeftWidth) + parseFloat(cs.paddingLeft),
          right: r.right - parseFloat(cs.borderRightWidth) - parseFloat(cs.paddingRight),
          top: r.top + parseFloat(cs.borderTopWidth) + parseFloat(cs.paddingTop),
          bottom: r.bottom - parseFloat(cs.borderBottomWidth) - parseFloat(cs.paddingBottom),
        };
        const name = panel.querySelector('.panel-title').textContent;
        if (r.bottom > stage.bottom + 0.5 || r.right > stage.right + 0.5) out.push(name + ' leaves the stage');
        if (panel.scrollHeight > panel.clientHeight || panel.scrollWidth > panel.clientWidth) out.push(name + ' scrolls');
        for (const node of panel.querySelectorAll('[data-param], .knob-label, .combo-label, .amount-text, canvas')) {
          const q = node.getBoundingClientRect();
          if (q.width === 0 && q.height === 0) continue;
          if (q.left < box.left - 0.5 || q.right > box.right + 0.5 || q.top < box.top - 0.5 || q.bottom > box.bottom + 0.5) {
            out.push(`${name}: ${node.dataset.param || node.className} leaves the content box`);
          }
        }
        // Labels and readouts must not be cut: their text fits their box.
        for (const node of panel.querySelectorAll('.knob-readout, .knob-label, .combo-label, .toggle, .field')) {
          if (node.scrollWidth > node.clientWidth + 1) out.push(`${name}: text of ${node.className} overflows (${node.textContent.slice(0, 20)})`);
        }
      }
      for (const node of document.querySelectorAll('#header-controls .toggle, #header-controls .field, #header-controls .action, #header-controls .gear')) {
        const h = node.getBoundingClientRect().height;
        if (Math.abs(h - 26) > 0.01) out.push(`header control ${node.className} is ${h} px high`);
      }
      const header = document.querySelector('header').getBoundingClientRect();
      if (header.right > stage.right - 14 + 0.5) out.push('header runs past the stage padding');
      return out;
    });
    assert.deepEqual(faults, []);
  } finally {
    await close();
  }
});

test('the longest choices still fit their rows', async () => {
  const { page, close } = await booted();
  try {
    // The widest texts of each list in the tight choice rows, and a reverb with sync on.
    const longest = { lfo1_shape: 5, lfo1_div: 0, dist_type: 8, dist_pos: 1, fx_type: 19, fx_div: 0, fx_sync: true, f1_type: 25, routing: 3 };
    for (const [id, v] of Object.entries(longest)) await standIn.setNative(page, id, v);
    await page.waitForTimeout(100);
    const overflow = await page.evaluate(() => {
      const out = [];
      for (const row of document.querySelectorAll('.combo-row, .knob-row')) {
        const panel = row.closest('.panel').getBoundingClientRect();
        for (const child of row.children) {
          const q = child.getBoundingClientRect();
          if (q.right > panel.right - 16 + 0.5) out.push(row.closest('.panel').className + ' ' + child.className);
        }
      }
      return out;
    });
    assert.deepEqual(overflow, []);
  } finally {
    await close();
  }
});

test('the typing field lies exactly over the readout and leaves the label free', async () => {
  const { page, close } = await booted();
  try {
    for (const id of ['f1_reso', 'seq_len', 'fx_mix', 'osc_tune']) {
      await page.click(`.knob[data-param="${id}"] .knob-readout`);
      const box = await page.evaluate((i) => {
        const knob = document.querySelector(`.knob[data-param="${i}"]`);
        const rect = (s) => {
          const r = knob.querySelector(s).getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        };
        return { readout: rect('.knob-readout'), field: rect('.knob-input'), label: rect('.knob-label') };
      }, id);
      for (const side of ['left', 'top', 'right', 'bottom']) {
        assert.ok(Math.abs(box.field[side] - box.readout[side]) < 0.5, `${id}: field ${side} ${box.field[side]}, readout ${box.readout[side]}`);
      }
      assert.ok(box.field.bottom <= box.label.top + 0.01, `${id}: the field covers the label`);
      await page.keyboard.press('Escape');
    }
  } finally {
    await close();
  }
});

test('the stage scales as a whole to the window', async () => {
  const cases = [
    { w: 680, h: 480, scale: 0.5, left: 0, top: 0 },
    { w: 1600, h: 960, scale: 1, left: 120, top: 0 },
    { w: 1360, h: 1200, scale: 1, left: 0, top: 120 },
    { w: 2720, h: 1920, scale: 2, left: 0, top: 0 },
    { w: 1000, h: 960, scale: 1000 / 1360, left: 0, top: (960 - 960 * (1000 / 1360)) / 2 },
  ];
  const { page, close } = await booted();
  const stage = () => page.evaluate(() => {
    const s = document.getElementById('stage');
    const r = s.getBoundingClientRect();
    return { transform: s.style.transform, left: r.left, top: r.top, width: r.width, height: r.height };
  });
  try {
    for (const c of cases) {
      await page.setViewportSize({ width: c.w, height: c.h });
      await page.waitForFunction(([w]) => window.innerWidth === w, [c.w]);
      await page.waitForTimeout(50);
      const s = await stage();
      const what = `${c.w} x ${c.h}`;
      assert.ok(Math.abs(s.width - 1360 * c.scale) < 0.5 && Math.abs(s.height - 960 * c.scale) < 0.5, `${what}: ${JSON.stringify(s)}`);
      assert.ok(Math.abs(s.left - c.left) < 0.5 && Math.abs(s.top - c.top) < 0.5, `${what}: placed at ${s.left}, ${s.top}`);
    }
    // A window reported as 90 px wide leaves the stage as it was.
    await page.setViewportSize({ width: 680, height: 480 });
    await page.waitForTimeout(50);
    const kept = await stage();
    await page.setViewportSize({ width: 90, height: 480 });
    await page.waitForFunction(() => window.innerWidth === 90);
    await page.waitForTimeout(50);
    assert.deepEqual(await stage(), kept);
  } finally {
    await close();
  }
});

// Each case sets values on the native side; the relays carry them to the page.
const DIM_CASES = [
  { set: { f1_type: 0 }, dimmed: ['f1_cutoff', 'f1_reso', 'f1_drive', 'f1_fm', 'f1_mix', 'f1_level', 'f1_pan'], lit: ['f1_type'] },
  { set: { f1_type: 1 }, dimmed: ['f1_reso'], lit: ['f1_cutoff', 'f1_drive', 'f1_fm', 'f1_mix', 'f1_level', 'f1_pan'], labels: { f1_reso: 'Resonance', f1_cutoff: 'Cutoff' } },
  { set: { f2_type: 7 }, dimmed: ['f2_reso'], lit: ['f2_cutoff'] },
  { set: { f2_type: 13 }, dimmed: ['f2_reso'], lit: ['f2_cutoff'] },
  { set: { f1_type: 51 }, lit: ['f1_reso', 'f1_cutoff'], labels: { f1_cutoff: 'Carrier', f1_reso: 'AM Blend' } },
  { set: { f1_type: 53 }, labels: { f1_cutoff: 'Rate', f1_reso: 'Bits' } },
  { set: { f2_type: 48 }, labels: { f2_reso: 'Gain', f2_cutoff: 'Cutoff' } },
  { set: { f2_type: 45 }, labels: { f2_reso: 'Gain' } },
  { set: { f1_type: 54 }, labels: { f1_cutoff: 'Cutoff', f1_reso: 'Resonance' }, lit: ['f1_reso'] },
  { set: { f1_type: 21, f2_type: 0, routing: 3 }, dimmed: ['f1_pan', 'f2_pan'], lit: ['f1_cutoff'] },
  { set: { routing: 2, f1_type: 21 }, lit: ['f1_pan'] },
  { set: { mode: 0 }, dimmed: ['osc_attack', 'osc_release'], lit: ['osc_type', 'osc_tune', 'osc_level'] },
  { set: { mode: 1 }, lit: ['osc_attack', 'osc_release'] },
  { set: { lfo1_sync: true, lfo2_sync: false }, dimmed: ['lfo1_rate', 'lfo2_div'], lit: ['lfo1_div', 'lfo2_rate'] },
  { set: { mod1_src: 1, mod1_dst: 0, mod2_src: 2, mod2_dst: 5, mod3_src: 0, mod3_dst: 3 }, dimmed: ['mod1_amt', 'mod3_amt'], lit: ['mod2_amt'] },
  { set: { dist_type: 0 }, dimmed: ['dist_pos', 'dist_drive', 'dist_mix'], lit: ['dist_type'] },
  { set: { dist_type: 3 }, lit: ['dist_pos', 'dist_drive', 'dist_mix'] },
  { set: { fx_type: 0 }, dimmed: ['fx_time', 'fx_fb', 'fx_tone', 'fx_mix', 'fx_sync', 'fx_div'], lit: ['fx_type'] },
  { set: { fx_type: 9, fx_sync: true }, dimmed: ['fx_div', 'fx_sync'], lit: ['fx_time', 'fx_fb', 'fx_tone', 'fx_mix'],
    labels: { fx_time: 'Speed', fx_tone: 'Depth', fx_fb: 'Feedback' } },
  { set: { fx_type: 16, fx_sync: true, fx_time: 375 }, dimmed: ['fx_time'], lit: ['fx_div', 'fx_sync'],
    labels: { fx_time: 'Pre-Delay', fx_fb: 'Decay', fx_tone: 'Tone' }, readouts: { fx_time: '38 ms' } },
  { set: { fx_type: 1, fx_sync: false, fx_time: 375 }, dimmed: ['fx_div'], lit: ['fx_time', 'fx_sync'],
    labels: { fx_time: 'Time', fx_fb: 'Feedback', fx_tone: 'Tone' }, readouts: { fx_time: '375 ms' } },
  { set: { fx_type: 12, fx_time: 2000 }, readouts: { fx_time: '6.40 Hz' } },
  { set: { fx_type: 10, fx_time: 1 }, readouts: { fx_time: '0.05 Hz' } },
  { set: { seq_len: 5 }, bars: 11 },
  { set: { seq_len: 16 }, bars: 0 },
];

test('conditional dimming and relabelling follow the values', async () => {
  const { page, close } = await booted();
  try {
    for (const c of DIM_CASES) {
      for (const [id, v] of Object.entries(c.set)) await standIn.setNative(page, id, v);
      await page.waitForTimeout(30);
      const state = await page.evaluate(() => {
        const out = { dimmed: {}, labels: {}, readouts: {} };
        for (const node of document.querySelectorAll('[data-param]')) {
          out.dimmed[node.dataset.param] = node.classList.contains('dimmed');
          const label = node.querySelector('.knob-label');
          if (label) out.labels[node.dataset.param] = label.textContent;
          const readout = node.querySelector('.knob-readout');
          if (readout) out.readouts[node.dataset.param] = readout.textContent;
        }
        out.bars = [...document.querySelectorAll('.seq-bar')].map((b, s) => (b.classList.contains('dimmed') ? s : -1)).filter((s) => s >= 0);
        return out;
      });
      const what = JSON.stringify(c.set);
      for (const id of c.dimmed || []) assert.equal(state.dimmed[id], true, `${what}: ${id} dimmed`);
      for (const id of c.lit || []) assert.equal(state.dimmed[id], false, `${what}: ${id} lit`);
      for (const [id, text] of Object.entries(c.labels || {})) assert.equal(state.labels[id], text, `${what}: label of ${id}`);
      for (const [id, text] of Object.entries(c.readouts || {})) assert.equal(state.readouts[id], text, `${what}: readout of ${id}`);
      if (c.bars !== undefined) {
        assert.equal(state.bars.length, c.bars, `${what}: dimmed bars ${state.bars}`);
        if (c.bars) assert.equal(state.bars[0], 16 - c.bars);
      }
    }
    // A dimmed amount bar still works.
    await standIn.setNative(page, 'mod4_src', 1);
    await page.waitForTimeout(30);
    const bar = await page.locator('.amount-bar[data-param="mod4_amt"]').boundingBox();
    await page.mouse.move(bar.x + bar.width / 2, bar.y + bar.height / 2);
    await page.mouse.down();
    await page.mouse.move(bar.x + bar.width * 0.75, bar.y + bar.height / 2, { steps: 5 });
    await page.mouse.up();
    assert.equal(await page.locator('.amount-bar[data-param="mod4_amt"].dimmed .amount-text').textContent(), '+50%');
  } finally {
    await close();
  }
});

test('stylesheets: the family sheet defines every token once, the product sheet adds rules only', () => {
  const family = fs.readFileSync(path.join(webui, 'zanto-ui.css'), 'utf8');
  const product = fs.readFileSync(path.join(webui, 'style.css'), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
  const tokens = ['--bg-deep', '--panel-raised', '--panel-sunken', '--border-hi', '--border-lo', '--text', '--text-dim',
    '--accent', '--accent-deep', '--accent-soft', '--accent-glow', '--warn', '--data-1', '--data-3', '--scope-bg',
    '--scope-grid', '--scope-level', '--scope-threshold', '--knob-face', '--plate', '--plate-edge', '--panel-shade',
    '--radius', '--radius-small', '--knob-size', '--control-h', '--gap', '--gap-row', '--font', '--font-condensed'];
  const rootBlock = /:root\s*\{([^}]*)\}/.exec(family)[1];
  for (const token of tokens) {
    const defs = rootBlock.match(new RegExp(`(^|[\\s;])${token}\\s*:`, 'g')) || [];
    assert.equal(defs.length, 1, `${token} is defined ${defs.length} times on :root`);
  }
  assert.match(family, /:root\.slot-b\s*\{[^}]*--accent:\s*#B5D4E3/i);
  // The family sheet's own rules name colours through tokens too.
  const familyRules = family.replace(/\/\*[\s\S]*?\*\//g, '').replace(/:root(\.slot-b)?\s*\{[^}]*\}/g, '');
  assert.doesNotMatch(familyRules, /#[0-9a-f]{3,8}\b/i, 'zanto-ui.css rules have no hex colour');
  assert.doesNotMatch(familyRules, /\b(rgba?|hsla?)\s*\(/i, 'zanto-ui.css rules have no colour function');

  assert.doesNotMatch(product, /--[\w-]+\s*:/, 'style.css defines no token');
  assert.doesNotMatch(product, /#[0-9a-f]{3,8}\b/i, 'style.css has no hex colour');
  assert.doesNotMatch(product, /\b(rgba?|hsla?|hwb|lab|lch|oklab|oklch|color)\s*\(/i, 'style.css has no colour function');
  const named = /:\s*[^;{}]*\b(white|black|red|green|blue|gray|grey|silver|yellow|orange|transparent|currentcolor)\b/i;
  assert.doesNotMatch(product, named, 'style.css has no named colour');
});
