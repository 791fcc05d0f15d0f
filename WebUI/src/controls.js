// The six kinds of control. Each factory registers its entry, shows the stored value
// and writes every change through the store's single write path.
import {
  PARAMS, values, register, setValue, toNorm, fromNorm, clamp01,
  parseTypedValue, formatValue, beginGesture, endGesture, gestureActive,
} from './store.js';
import { el, button as makeButton } from './dom.js';
import { trackPointer } from './pointer.js';

const SVG_NS = 'http://www.w3.org/2000/svg';
const ARC_START = 225;
const ARC_SWEEP = 270;

export const stepBars = [];

// A drag on a control, held as a gesture of its parameter so that relay echoes cannot
// rewind it meanwhile, and marked active while it lasts.
function trackDrag(root, id, { accept, start, move }) {
  trackPointer(root, {
    accept,
    start: (e) => {
      beginGesture(id);
      root.classList.add('active');
      return start(e);
    },
    move,
    end: () => {
      root.classList.remove('active');
      endGesture(id);
    },
  });
}

function arcPoint(angle) {
  const r = ((angle - 90) * Math.PI) / 180;
  return [(32 + 29 * Math.cos(r)).toFixed(2), (32 + 29 * Math.sin(r)).toFixed(2)];
}

export function arcPath(a1, a2) {
  const [x1, y1] = arcPoint(a1);
  const [x2, y2] = arcPoint(a2);
  const large = a2 - a1 > 180 ? 1 : 0;
  return `M ${x1} ${y1} A 29 29 0 ${large} 1 ${x2} ${y2}`;
}

function isBipolar(desc) {
  return desc.min < 0 && desc.max > 0;
}

function labelBlock(text) {
  return el('div', 'combo-label', text);
}

// A wheel notch writes as a drag does: its echo can land after the next notch, and must not
// rewind the control meanwhile. A notch during a drag belongs to that drag.
function writeNotch(id, value) {
  const dragging = gestureActive(id);
  if (!dragging) beginGesture(id);
  setValue(id, value);
  if (!dragging) endGesture(id);
}

// Wheel steps: an integer parameter moves at least one whole step per event.
function wheelValue(desc, value, delta) {
  let next = fromNorm(desc, toNorm(desc, value) + delta);
  if (desc.unit === 'int' && Math.round(next) === Math.round(value)) {
    next = Math.min(desc.max, Math.max(desc.min, Math.round(value) + Math.sign(delta)));
  }
  return next;
}

// The text a readout click puts in the field: it must read back, in the parameter's
// unit, to the stored value, so that clicking away changes nothing.
function editText(desc, value, customFormat) {
  if (customFormat || desc.unit === 'deg') {
    return String(Math.round(value * 1000) / 1000);
  }
  return formatValue(desc, value);
}

export function createKnob(id, options = {}) {
  const desc = PARAMS[id];
  const format = options.format || ((v) => formatValue(desc, v));
  const root = el('div', 'knob');
  root.dataset.param = id;

  const dial = el('div', 'knob-dial');
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 64 64');
  const track = document.createElementNS(SVG_NS, 'path');
  track.setAttribute('class', 'knob-track');
  track.setAttribute('d', arcPath(ARC_START, ARC_START + ARC_SWEEP));
  const arc = document.createElementNS(SVG_NS, 'path');
  arc.setAttribute('class', 'knob-value');
  svg.append(track, arc);
  dial.append(svg, el('div', 'knob-face'), el('div', 'knob-indicator'));

  const readoutWrap = el('div', 'knob-readout-wrap');
  const readout = el('div', 'knob-readout');
  const input = el('input', 'knob-input');
  input.type = 'text';
  input.spellcheck = false;
  input.setAttribute('autocomplete', 'off');
  readoutWrap.append(readout, input);
  const label = el('div', 'knob-label', options.label || desc.name);
  root.append(dial, readoutWrap, label);

  const origin = isBipolar(desc) ? ARC_START + ARC_SWEEP * toNorm(desc, 0) : ARC_START;

  function update(v) {
    const angle = ARC_START + ARC_SWEEP * toNorm(desc, v);
    const a1 = Math.min(origin, angle);
    const a2 = Math.max(origin, angle);
    arc.setAttribute('d', a2 - a1 < 0.01 ? '' : arcPath(a1, a2));
    dial.style.setProperty('--rot', (angle - 360).toFixed(2) + 'deg');
    readout.textContent = format(v);
  }

  // Drag: the gesture keeps its own unrounded position, so late relay echoes cannot
  // rewind it and an integer parameter still moves under slow drags.
  trackDrag(root, id, {
    // A press on the readout or its field types instead; it still reaches the page, which
    // closes the preset list on any press outside it.
    accept: (e) => !readoutWrap.contains(e.target),
    start: (e) => ({ y: e.clientY, position: toNorm(desc, values[id]) }),
    move: (e, drag) => {
      const change = (drag.y - e.clientY) * (e.shiftKey ? 0.0015 : 0.006);
      drag.y = e.clientY;
      if (change === 0) return;
      drag.position = clamp01(drag.position + change);
      setValue(id, fromNorm(desc, drag.position));
    },
  });

  root.addEventListener('wheel', (e) => {
    e.preventDefault();
    const step = e.shiftKey ? 0.002 : 0.01;
    writeNotch(id, wheelValue(desc, values[id], e.deltaY > 0 ? -step : step));
  }, { passive: false });

  root.addEventListener('dblclick', (e) => {
    if (readoutWrap.contains(e.target)) return;
    setValue(id, desc.def);
  });

  // Typing. `editing` is cleared first by commit and by cancel, so the blur that
  // follows hiding the field finds the edit over and does nothing.
  let editing = false;
  let shownText = '';
  readout.addEventListener('click', () => {
    editing = true;
    shownText = editText(desc, values[id], options.format);
    input.value = shownText;
    root.classList.add('editing');
    input.focus();
    input.select();
  });
  const finish = () => {
    root.classList.remove('editing');
    update(values[id]);
  };
  const commit = () => {
    if (!editing) return;
    editing = false;
    if (input.value !== shownText) {
      const v = parseTypedValue(desc, input.value);
      if (v !== null) setValue(id, v);
    }
    finish();
  };
  const cancel = () => {
    if (!editing) return;
    editing = false;
    finish();
  };
  input.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter' || e.key === 'Tab') {
      e.preventDefault();
      commit();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      cancel();
    }
  });
  input.addEventListener('keyup', (e) => e.stopPropagation());
  input.addEventListener('keypress', (e) => e.stopPropagation());
  input.addEventListener('blur', commit);

  const entry = {
    root,
    update,
    setLabel: (text) => { label.textContent = text; },
    refresh: () => update(values[id]),
  };
  register(id, entry);
  update(values[id]);
  return root;
}

export function createCombo(id, options = {}) {
  const desc = PARAMS[id];
  const root = el('div', 'combo');
  root.dataset.param = id;
  const group = el('div', 'combo-options');
  const buttons = (desc.choices || []).map((choice, i) => {
    const text = options.names && options.names[i] !== undefined ? options.names[i] : choice;
    const button = makeButton('toggle', text);
    button.addEventListener('click', () => setValue(id, i));
    group.append(button);
    return button;
  });
  root.append(labelBlock(options.label || desc.name), group);
  const update = (v) => buttons.forEach((b, i) => b.classList.toggle('on', i === v));
  register(id, { root, update });
  update(values[id]);
  return root;
}

export function createSelect(id, options = {}) {
  const desc = PARAMS[id];
  const root = el('div', 'combo');
  root.dataset.param = id;
  const select = el('select', 'field');
  const groups = options.groups || [];
  let parent = select;
  (desc.choices || []).forEach((choice, i) => {
    const group = groups.find((g) => g.first === i);
    if (group) {
      parent = el('optgroup');
      parent.label = group.name;
      select.append(parent);
    }
    const option = el('option', '', choice);
    option.value = String(i);
    parent.append(option);
  });
  if (options.width) select.style.width = options.width + 'px';
  else root.classList.add('fill');
  select.addEventListener('change', () => setValue(id, parseInt(select.value, 10)));
  if (options.label !== null) root.append(labelBlock(options.label || desc.name));
  root.append(select);
  const update = (v) => { select.value = String(v); };
  register(id, { root, update });
  update(values[id]);
  return root;
}

export function createToggle(id, text) {
  const root = makeButton('toggle', text);
  root.dataset.param = id;
  root.addEventListener('click', () => setValue(id, !values[id]));
  const update = (v) => root.classList.toggle('on', !!v);
  register(id, { root, update });
  update(values[id]);
  return root;
}

export function createAmountBar(id) {
  const desc = PARAMS[id];
  const root = el('div', 'amount-bar');
  root.dataset.param = id;
  const fill = el('div', 'amount-fill');
  const text = el('div', 'amount-text');
  root.append(fill, text);
  const clampRange = (v) => Math.min(desc.max, Math.max(desc.min, v));

  function update(v) {
    const a = Math.min(1, Math.abs(v));
    fill.style.left = (v >= 0 ? 50 : 50 - 50 * a) + '%';
    fill.style.width = 50 * a + '%';
    text.textContent = formatValue(desc, v);
  }

  trackDrag(root, id, {
    start: (e) => ({ x: e.clientX, value: values[id] }),
    move: (e, drag) => {
      const width = root.getBoundingClientRect().width || 1;
      // Shift is a quarter of the speed, as on the knobs: a whole bar then moves -1..1 by 0.5.
      const change = ((e.clientX - drag.x) / width) * 2 * (e.shiftKey ? 0.25 : 1) * ((desc.max - desc.min) / 2);
      drag.x = e.clientX;
      if (change === 0) return;
      drag.value = clampRange(drag.value + change);
      setValue(id, drag.value);
    },
  });
  root.addEventListener('wheel', (e) => {
    e.preventDefault();
    writeNotch(id, clampRange(values[id] + (e.deltaY > 0 ? -0.01 : 0.01)));
  }, { passive: false });
  root.addEventListener('dblclick', () => setValue(id, desc.def));

  register(id, { root, update });
  update(values[id]);
  return root;
}

export const stepId = (s) => 'seq_step' + s;

export function createSeqBars() {
  const root = el('div', 'seq-bars');
  stepBars.length = 0;
  for (let s = 0; s < 16; s++) {
    const id = stepId(s);
    const bar = el('div', 'seq-bar');
    bar.dataset.param = id;
    const fill = el('div', 'seq-fill');
    bar.append(fill);
    const update = (v) => {
      fill.style.top = (v >= 0 ? 50 - 50 * v : 50) + '%';
      fill.style.height = Math.max(1, 50 * Math.abs(v)) + '%';
    };
    register(id, { root: bar, update });
    update(values[id]);
    stepBars.push(bar);
    root.append(bar);
  }

  // One stroke paints every column it passes; painted steps belong to the stroke until it ends.
  function columnAt(e) {
    const r = root.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return -1;
    return Math.floor(((e.clientX - r.left) / r.width) * 16);
  }
  function paint(e, stroke) {
    const r = root.getBoundingClientRect();
    const column = columnAt(e);
    if (column < 0 || column > 15) return;
    const v = 1 - 2 * clamp01((e.clientY - r.top) / r.height);
    const id = stepId(column);
    beginGesture(id);
    stroke.add(id);
    setValue(id, Math.round(v * 100) / 100);
  }
  trackPointer(root, {
    firstClickOnly: true,
    start: (e) => {
      const stroke = new Set();
      paint(e, stroke);
      return stroke;
    },
    move: paint,
    end: (stroke) => {
      for (const id of stroke) endGesture(id);
    },
  });
  // On the area, not the bar: the captured press makes the area the target of the clicks.
  root.addEventListener('dblclick', (e) => {
    const column = columnAt(e);
    if (column >= 0 && column <= 15) setValue(stepId(column), 0);
  });
  return root;
}
