// Following one pointer on a control from its press to its end. The control itself may never
// see the release (a refused or lost capture, a button let go outside the window), so the end
// is watched for on the whole page: a release or cancel anywhere, a lost capture, or a move
// with no button held.

function capture(target, pointerId) {
  try { target.setPointerCapture(pointerId); } catch { /* refused: the gesture goes on without it */ }
}

function release(target, pointerId) {
  try { target.releasePointerCapture(pointerId); } catch { /* already gone */ }
}

const primaryHeld = (e) => (e.buttons & 1) === 1;

// `start` (press event) gives the gesture's state, `move` (event, state) follows it, `end`
// (state) closes it. With `firstClickOnly` a press that is the second click of a double-click
// starts nothing: pointer events carry no click count, so a mouse press waits for its
// mousedown, which does.
export function trackPointer(root, { accept = () => true, firstClickOnly = false, start, move, end }) {
  let active = null;
  let pendingPress = null;

  const onMove = (e) => {
    if (e.pointerId !== active.pointerId) return;
    if (primaryHeld(e)) move(e, active.state);
    else finish();
  };
  const onEnd = (e) => {
    if (e.pointerId === active.pointerId) finish();
  };

  function begin(e) {
    if (active) finish();
    capture(root, e.pointerId);
    active = { pointerId: e.pointerId, state: start(e) };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onEnd);
    window.addEventListener('pointercancel', onEnd);
    root.addEventListener('lostpointercapture', onEnd);
  }

  function finish() {
    const { pointerId, state } = active;
    active = null;
    window.removeEventListener('pointermove', onMove);
    window.removeEventListener('pointerup', onEnd);
    window.removeEventListener('pointercancel', onEnd);
    root.removeEventListener('lostpointercapture', onEnd);
    release(root, pointerId);
    end(state);
  }

  root.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || !accept(e)) return;
    if (firstClickOnly && e.pointerType === 'mouse') pendingPress = e;
    else begin(e);
  });
  if (firstClickOnly) {
    root.addEventListener('mousedown', (e) => {
      const press = pendingPress;
      pendingPress = null;
      if (press && e.detail <= 1) begin(press);
    });
  }
}
