// The page's copy of every parameter: descriptions, values, the controls that show them,
// and the one write path every change on the page goes through.

export const PARAMS = {};
export const values = {};
export const controls = {};
export const FILTER_GROUPS = [];

let bridge = null;
let order = [];

// Parameters a gesture writes (a drag, a stroke, a wheel notch): id -> { sent: values written
// and not yet echoed, released, timer }.
const gestures = new Map();

// Whoever depends on other parameters' values (the conditional states) listens here, so the
// store needs to know none of them.
const changeListeners = [];

export function onValueChange(listener) {
  changeListeners.push(listener);
}

function announceChange(id, value) {
  for (const listener of changeListeners) listener(id, value);
}

export function setBridge(b) {
  bridge = b || null;
}

export function loadSpec(record) {
  const params = record && Array.isArray(record.params) ? record.params : [];
  order = [];
  for (const desc of params) {
    PARAMS[desc.id] = desc;
    order.push(desc.id);
    values[desc.id] = desc.kind === 'toggle' ? Number(desc.def) > 0.5 : Number(desc.def);
  }
  FILTER_GROUPS.length = 0;
  if (record && Array.isArray(record.filterGroups)) FILTER_GROUPS.push(...record.filterGroups);
}

export function paramOrder() {
  return order.slice();
}

export function register(id, entry) {
  (controls[id] ||= []).push(entry);
}

export function updateControls(id, value) {
  for (const entry of controls[id] || []) entry.update(value);
}

export function dim(id, off) {
  for (const entry of controls[id] || []) entry.root.classList.toggle('dimmed', !!off);
}

export function relabel(id, text) {
  for (const entry of controls[id] || []) {
    if (entry.setLabel) entry.setLabel(text);
    if (entry.refresh) entry.refresh();
  }
}

export function clamp01(x) {
  return x < 0 ? 0 : x > 1 ? 1 : x;
}

export function toNorm(desc, value) {
  const span = desc.max - desc.min;
  const proportion = clamp01(span === 0 ? 0 : (value - desc.min) / span);
  return desc.skew === 1 ? proportion : Math.pow(proportion, desc.skew);
}

export function fromNorm(desc, position) {
  const p = clamp01(position);
  const proportion = desc.skew === 1 ? p : Math.pow(p, 1 / desc.skew);
  return desc.min + (desc.max - desc.min) * proportion;
}

// Halves upward, also for negative numbers (Math.round does exactly that).
const roundHalfUp = (x) => Math.round(x);

export function setValue(id, value, push = true) {
  const desc = PARAMS[id];
  if (typeof value === 'number' && !Number.isFinite(value)) return;
  if (desc && desc.unit === 'int') value = roundHalfUp(value);
  values[id] = value;
  updateControls(id, value);
  if (push && bridge && desc) {
    const position = desc.kind === 'slider' ? toNorm(desc, value) : undefined;
    bridge.pushParam(id, value, position);
    const gesture = gestures.get(id);
    if (gesture && !gesture.released && typeof value === 'number') gesture.sent.push(sentValue(id, value));
  }
  announceChange(id, value);
}

// Values reported by the relays: never pushed back. While a drag owns a parameter, reports
// that echo the drag's own writes are dropped (they can land after later moves and would rewind
// it); after release the remaining echoes are still recognised, then the relay rules again.
const ECHO_WAIT_MS = 1000;
const sameValue = (a, b) => Math.abs(a - b) <= 1e-6 * Math.max(1, Math.abs(b));

function isOwnEcho(gesture, value) {
  if (typeof value !== 'number') return false;
  const i = gesture.sent.findIndex((v) => sameValue(v, value));
  if (i < 0) return false;
  gesture.sent.splice(0, i + 1);
  return true;
}

// The value as the relay state sent it (it snaps to the relay's interval), which is what its echo carries.
function sentValue(id, value) {
  const state = bridge.sliderStates && bridge.sliderStates.get && bridge.sliderStates.get(id);
  const sent = state ? Number(state.getScaledValue()) : NaN;
  return Number.isFinite(sent) ? sent : value;
}

export function applyRelayValue(id, value) {
  if (typeof value === 'number' && !Number.isFinite(value)) return;
  const gesture = gestures.get(id);
  if (gesture) {
    if (isOwnEcho(gesture, value)) {
      if (gesture.released && gesture.sent.length === 0) closeGesture(id);
      return;
    }
    if (!gesture.released) return;
    closeGesture(id);
  }
  values[id] = value;
  updateControls(id, value);
}

function closeGesture(id) {
  const gesture = gestures.get(id);
  if (gesture && gesture.timer) clearTimeout(gesture.timer);
  gestures.delete(id);
}

export function beginGesture(id) {
  const gesture = gestures.get(id);
  if (gesture && !gesture.released) return;
  if (gesture) clearTimeout(gesture.timer);
  gestures.set(id, { sent: gesture ? gesture.sent : [], released: false, timer: 0 });
}

export function gestureActive(id) {
  const gesture = gestures.get(id);
  return !!gesture && !gesture.released;
}

export function endGesture(id) {
  const gesture = gestures.get(id);
  if (!gesture || gesture.released) return;
  gesture.released = true;
  if (gesture.sent.length === 0) closeGesture(id);
  else gesture.timer = setTimeout(() => closeGesture(id), ECHO_WAIT_MS);
}

// Typed input: a number with an optional unit word, read in the parameter's unit.
const TYPED = /^([+-]?(?:\d+(?:\.\d+)?|\.\d+))\s*(k|khz|hz|db|ms|s|%|st)?$/;

export function parseTypedValue(desc, text) {
  const t = String(text).trim().toLowerCase().replace(',', '.');
  if (t === '') return null;
  const m = TYPED.exec(t);
  if (!m) return null;
  let v = parseFloat(m[1]);
  if (!Number.isFinite(v)) return null;
  const suffix = m[2] || '';
  if (suffix === 'k' || suffix === 'khz') v *= 1000;
  else if (suffix === 's' && desc.unit === 'ms') v *= 1000;
  else if (suffix === 'ms' && desc.unit === 's') v /= 1000;
  if (desc.unit === 'pct' || desc.unit === 'bipct') v /= 100;
  return Math.min(desc.max, Math.max(desc.min, v));
}

// toFixed rounds binary halves down at times (1.005 -> "1.00"); the texts round halves upward.
function fixed(v, n) {
  const f = Math.pow(10, n);
  const r = Math.round(v * f + (v >= 0 ? 1e-9 : -1e-9)) / f;
  return (Object.is(r, -0) ? 0 : r).toFixed(n);
}

const int = (v) => String(roundHalfUp(v) || 0);

export function formatHz(v) {
  if (v >= 10000) return fixed(v / 1000, 1) + ' kHz';
  if (v >= 1000) return fixed(v / 1000, 2) + ' kHz';
  return (v < 100 ? fixed(v, 1) : fixed(v, 0)) + ' Hz';
}

export function formatMs(v) {
  if (v >= 1000) return fixed(v / 1000, 2) + ' s';
  return (v < 10 ? fixed(v, 1) : fixed(v, 0)) + ' ms';
}

export function formatValue(desc, value) {
  const v = Number(value);
  switch (desc.unit) {
    case 'pct': return int(v * 100) + '%';
    case 'bipct': return (v > 0.005 ? '+' : '') + int(v * 100) + '%';
    case 'dB': return (v > 0.05 ? '+' : '') + fixed(v, 1) + ' dB';
    case 'Hz': return formatHz(v);
    case 'lfoHz': return (v < 1 ? fixed(v, 3) : fixed(v, 2)) + ' Hz';
    case 's': return v < 1 ? int(v * 1000) + ' ms' : fixed(v, 2) + ' s';
    case 'ms': return formatMs(v);
    case 'st': return (v > 0.005 ? '+' : '') + fixed(v, 2) + ' st';
    case 'deg': return int(v) + '°';
    case 'int': return int(v);
    default: return fixed(v, 2);
  }
}
