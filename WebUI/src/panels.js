// The three rows of panels, the header, the rules that dim and relabel controls,
// and the scaling of the fixed 1360 x 960 stage to the window.
import { PARAMS, values, FILTER_GROUPS, dim, relabel, formatMs, onValueChange } from './store.js';
import {
  createKnob, createCombo, createSelect, createToggle, createAmountBar, createSeqBars, stepBars,
} from './controls.js';
import { el, button as makeButton } from './dom.js';

export const STAGE_W = 1360;
export const STAGE_H = 960;

export const filterId = (n, suffix) => 'f' + n + '_' + suffix;
export const lfoId = (n, suffix) => 'lfo' + n + '_' + suffix;
export const modId = (n, suffix) => 'mod' + n + '_' + suffix;

const FILTER_KNOBS = ['cutoff', 'reso', 'drive', 'fm', 'mix', 'level', 'pan'];

export function applyStageScale() {
  const w = window.innerWidth;
  const h = window.innerHeight;
  // A web view reports an almost empty viewport just before its first layout.
  if (w < 100 || h < 100) return;
  const stage = document.getElementById('stage');
  if (!stage) return;
  const scale = Math.min(w / STAGE_W, h / STAGE_H);
  stage.style.width = STAGE_W + 'px';
  stage.style.height = STAGE_H + 'px';
  stage.style.transform = `scale(${scale})`;
  stage.style.left = Math.max(0, (w - STAGE_W * scale) / 2) + 'px';
  stage.style.top = Math.max(0, (h - STAGE_H * scale) / 2) + 'px';
}

export function panel(title, classes, children) {
  const section = el('section', ['panel', ...classes].join(' '));
  const head = el('div', 'panel-head');
  head.append(el('span', 'panel-title', title));
  const body = el('div', 'panel-body');
  body.append(...children);
  section.append(head, body);
  return section;
}

export function row(classes, children) {
  const block = el('div', classes.join(' '));
  block.append(...children);
  return block;
}

export function labelledControl(text, children) {
  const block = el('div', 'combo');
  const options = el('div', 'combo-options');
  options.append(...children);
  block.append(el('div', 'combo-label', text), options);
  return block;
}

export function actionButton(text, onClick, parent) {
  const button = makeButton('action', text);
  button.addEventListener('click', onClick);
  if (parent) parent.append(button);
  return button;
}

export function renderVersionLine(text) {
  const line = document.getElementById('version');
  if (line) line.textContent = text || '';
}

// What the effect-time knob does in the effect unit chosen by "fx_type".
export function fxTimeFormat(value) {
  const k = values.fx_type;
  // The plug-in's values are single precision: 375 arrives as 374.99997, whose tenth would
  // round down to 37 ms.
  if (k >= 13) return formatMs(Number(value.toPrecision(7)) * 0.1);
  if (k >= 9 && k <= 12) {
    const t = Math.min(1, Math.max(0, Math.log(Math.max(1, value)) / Math.log(2000)));
    return (0.05 * Math.pow(2, 7 * t)).toFixed(2) + ' Hz';
  }
  return formatMs(value);
}

const knobRow = (knobs) => row(['knob-row'], knobs);
const comboRow = (items) => row(['combo-row'], items);

function filterPanel(n) {
  const f = (s) => filterId(n, s);
  const p = panel('Filter ' + n, ['filter-panel', 'filter-' + n], [
    (() => {
      const type = createSelect(f('type'), { label: 'Type', groups: FILTER_GROUPS });
      type.classList.add('wide-select');
      return type;
    })(),
    knobRow([
      createKnob(f('cutoff'), { label: 'Cutoff' }),
      createKnob(f('reso'), { label: 'Resonance' }),
      createKnob(f('drive'), { label: 'Drive' }),
      createKnob(f('fm'), { label: 'Osc FM' }),
    ]),
    knobRow([
      createKnob(f('mix'), { label: 'Mix' }),
      createKnob(f('level'), { label: 'Level' }),
      createKnob(f('pan'), { label: 'Pan' }),
    ]),
  ]);
  p.querySelector('.panel-head').append(el('span', 'curve-swatch'));
  return p;
}

function lfoPanel(n) {
  const l = (s) => lfoId(n, s);
  return panel('LFO ' + n, ['lfo-panel'], [
    comboRow([
      createSelect(l('shape'), { label: 'Shape', width: 92 }),
      labelledControl('Tempo', [createToggle(l('sync'), 'Sync')]),
      createSelect(l('div'), { label: 'Division', width: 66 }),
    ]),
    knobRow([createKnob(l('rate'), { label: 'Rate' }), createKnob(l('phase'), { label: 'Stereo' })]),
  ]);
}

function matrixPanel() {
  const head = row(['matrix-row', 'matrix-head'], [
    el('span'), el('span', '', 'Source'), el('span', '', 'Destination'), el('span', '', 'Amount'),
  ]);
  const lines = [];
  for (let n = 1; n <= 8; n++) {
    lines.push(row(['matrix-row'], [
      el('span', 'matrix-index', String(n)),
      createSelect(modId(n, 'src'), { label: null }),
      createSelect(modId(n, 'dst'), { label: null }),
      createAmountBar(modId(n, 'amt')),
    ]));
  }
  return panel('Modulation', ['matrix-panel'], [row(['matrix'], [head, ...lines])]);
}

export function buildPanels(parts = {}) {
  const display = parts.display || el('div', 'display-wrap');
  document.getElementById('row-filters').append(
    filterPanel(1),
    panel('Spectrum', ['display-panel'], [display]),
    filterPanel(2),
  );

  document.getElementById('row-modulation').append(
    panel('Oscillator', ['osc-panel'], [
      createSelect('osc_type', { label: 'Wave' }),
      knobRow([
        createKnob('osc_tune', { label: 'Tune' }),
        createKnob('osc_level', { label: 'Level' }),
        createKnob('osc_attack', { label: 'Attack' }),
        createKnob('osc_release', { label: 'Release' }),
      ]),
    ]),
    lfoPanel(1),
    lfoPanel(2),
    panel('Envelope Follower', ['env-panel'], [
      knobRow([
        createKnob('env_attack', { label: 'Attack' }),
        createKnob('env_release', { label: 'Release' }),
        createKnob('env_gain', { label: 'Sensitivity' }),
      ]),
    ]),
    panel('Master', ['master-panel'], [
      knobRow([
        createKnob('inGain', { label: 'Input' }),
        createKnob('mix', { label: 'Dry / Wet' }),
        createKnob('outGain', { label: 'Output' }),
      ]),
    ]),
  );

  document.getElementById('row-patch').append(
    panel('Step Sequencer', ['seq-panel'], [
      row(['seq-body'], [
        createSeqBars(),
        row(['seq-side'], [
          createSelect('seq_div', { label: 'Step', width: 84 }),
          knobRow([createKnob('seq_len', { label: 'Length' }), createKnob('seq_glide', { label: 'Glide' })]),
        ]),
      ]),
    ]),
    matrixPanel(),
    panel('Saturation', ['sat-panel'], [
      comboRow([
        createSelect('dist_type', { label: 'Type', width: 116 }),
        createCombo('dist_pos', { label: 'Position', names: ['Pre', 'Post'] }),
      ]),
      knobRow([createKnob('dist_drive', { label: 'Drive' }), createKnob('dist_mix', { label: 'Mix' })]),
    ]),
    panel('Delay / Reverb', ['fx-panel'], [
      comboRow([
        createSelect('fx_type', { label: 'Type', width: 124 }),
        labelledControl('Tempo', [createToggle('fx_sync', 'Sync')]),
        createSelect('fx_div', { label: 'Division', width: 72 }),
      ]),
      knobRow([
        createKnob('fx_time', { label: 'Time', format: fxTimeFormat }),
        createKnob('fx_fb', { label: 'Feedback' }),
        createKnob('fx_tone', { label: 'Tone' }),
        createKnob('fx_mix', { label: 'Mix' }),
      ]),
    ]),
  );
}

export function buildHeader(parts = {}) {
  const header = document.getElementById('header-controls');
  const items = [];
  if (parts.presetBar) items.push(labelledControl('Preset', [parts.presetBar]));
  if (parts.abControl) items.push(labelledControl('Compare', [parts.abControl]));
  items.push(createSelect('routing', { label: 'Routing', width: 128 }));
  items.push(createCombo('mode', { label: 'Mode' }));
  if (parts.meters) items.push(parts.meters);
  if (parts.gear) items.push(labelledControl(' ', [parts.gear]));
  header.append(...items);
}

function dimAll(ids, off) {
  for (const id of ids) dim(id, off);
}

// Every write on the page can change what another control means.
onValueChange(refreshConditionalStates);

export function refreshConditionalStates() {
  // Nothing is built before the description has arrived.
  if (!PARAMS.f1_type) return;

  for (const n of [1, 2]) {
    const f = (s) => filterId(n, s);
    const t = values[f('type')];
    dimAll(FILTER_KNOBS.map(f), t === 0);
    if (t !== 0 && (t === 1 || t === 7 || t === 13)) dim(f('reso'), true);
    if (values.routing === 3) dim(f('pan'), true);
    relabel(f('reso'), t >= 45 && t <= 48 ? 'Gain' : t === 53 ? 'Bits' : t === 51 ? 'AM Blend' : 'Resonance');
    relabel(f('cutoff'), t === 53 ? 'Rate' : t === 51 ? 'Carrier' : 'Cutoff');
  }

  const notes = values.mode === 1;
  dim('osc_attack', !notes);
  dim('osc_release', !notes);

  for (const n of [1, 2]) {
    const sync = !!values[lfoId(n, 'sync')];
    dim(lfoId(n, 'rate'), sync);
    dim(lfoId(n, 'div'), !sync);
  }

  let length = Math.round(Number(values.seq_len));
  if (!length) length = 16;
  stepBars.forEach((bar, s) => bar.classList.toggle('dimmed', s >= length));

  for (let n = 1; n <= 8; n++) {
    dim(modId(n, 'amt'), values[modId(n, 'src')] === 0 || values[modId(n, 'dst')] === 0);
  }

  dimAll(['dist_pos', 'dist_drive', 'dist_mix'], values.dist_type === 0);

  const k = values.fx_type;
  const sync = !!values.fx_sync;
  const reverb = k >= 13;
  const modulation = k >= 9 && k <= 12;
  const fxIds = ['fx_time', 'fx_fb', 'fx_tone', 'fx_mix', 'fx_sync', 'fx_div'];
  if (k === 0) {
    dimAll(fxIds, true);
  } else {
    dimAll(fxIds, false);
    if (sync && !modulation) dim('fx_time', true);
    if (!sync || modulation) dim('fx_div', true);
    if (modulation) dim('fx_sync', true);
  }
  relabel('fx_time', reverb ? 'Pre-Delay' : modulation ? 'Speed' : 'Time');
  relabel('fx_fb', reverb ? 'Decay' : 'Feedback');
  relabel('fx_tone', modulation ? 'Depth' : 'Tone');
}
