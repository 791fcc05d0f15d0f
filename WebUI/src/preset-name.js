// The name the plug-in stores a preset under: its file name. The page works it out the same
// way to know what a save's answer must name.
const NOT_IN_FILE_NAMES = /["#@,;:<>*^|?\\/]/g;
const MAX_LENGTH = 128;
// An extension shorter than this survives the cut whole.
const SHORT_EXTENSION = 12;

// Counted in characters, as the plug-in's strings count them, not in UTF-16 units.
function cutToLength(chars) {
  if (chars.length <= MAX_LENGTH) return chars;
  const dot = chars.lastIndexOf('.');
  const extension = chars.length - dot;
  if (dot > 0 && extension < SHORT_EXTENSION) {
    return chars.slice(0, MAX_LENGTH - extension).concat(chars.slice(dot));
  }
  return chars.slice(0, MAX_LENGTH);
}

export function sanitisePresetName(name) {
  const legal = String(name).trim().replace(NOT_IN_FILE_NAMES, '');
  return cutToLength(Array.from(legal)).join('').trim();
}
