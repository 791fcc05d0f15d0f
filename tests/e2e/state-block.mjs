// The standalone program keeps the plug-in state in its settings file: the state block in
// JUCE's own base64 form ("<size>.<chars>", 6-bit groups from the low bits up) under
// "filterState". These helpers make a state with known values and read a saved one back.
import fs from "node:fs";

const TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
const MAGIC_XML = 0x21324356;

export function toJuceBase64(bytes) {
  const n = Math.floor((bytes.length * 8 + 5) / 6);
  let out = String(bytes.length) + ".";
  for (let i = 0; i < n; i++) {
    let v = 0;
    for (let b = 0; b < 6; b++) {
      const bit = i * 6 + b;
      const byte = bit >> 3;
      if (byte < bytes.length && (bytes[byte] >> (bit & 7)) & 1) v |= 1 << b;
    }
    out += TABLE[v];
  }
  return out;
}

export function fromJuceBase64(text) {
  const dot = text.indexOf(".");
  const size = parseInt(text.slice(0, dot), 10);
  const bytes = Buffer.alloc(size);
  const chars = text.slice(dot + 1);
  for (let i = 0; i < chars.length; i++) {
    const v = TABLE.indexOf(chars[i]);
    for (let b = 0; b < 6; b++) {
      const bit = i * 6 + b;
      const byte = bit >> 3;
      if (byte < size && (v >> b) & 1) bytes[byte] |= 1 << (bit & 7);
    }
  }
  return bytes;
}

// AudioProcessor::copyXmlToBinary: magic, text length, the XML text, a zero byte.
export function xmlToStateBlock(xml) {
  const text = Buffer.from(xml, "utf8");
  const block = Buffer.alloc(8 + text.length + 1);
  block.writeUInt32LE(MAGIC_XML, 0);
  block.writeUInt32LE(text.length, 4);
  text.copy(block, 8);
  return block;
}

export function stateBlockToXml(block) {
  if (block.readUInt32LE(0) !== MAGIC_XML) throw new Error("not an XML state block");
  return block.subarray(8, 8 + block.readUInt32LE(4)).toString("utf8");
}

const attr = (s) => String(s).replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");

// A VINDREL state tree with every parameter's value in real units (toggles 0/1, combos index).
export function stateXml(values, { uiScale = 100, updateCheck = false } = {}) {
  const params = Object.entries(values).map(([id, v]) => `<PARAM id="${attr(id)}" value="${Number(v)}"/>`).join("");
  return `<?xml version="1.0" encoding="UTF-8"?>\n<VINDREL uiScale="${uiScale}" updateCheck="${updateCheck ? 1 : 0}" presetName="Init" abSlot="0">${params}</VINDREL>`;
}

// The state block of a VINDREL tree with these values, as the settings file keeps it.
export function stateBase64(values, options) {
  return toJuceBase64(xmlToStateBlock(stateXml(values, options)));
}

// The "filterState" text of a standalone settings file (written when the program quits).
export function savedStateBase64(file) {
  const m = /name="filterState"\s+val="([^"]*)"/.exec(fs.readFileSync(file, "utf8"));
  if (!m) throw new Error("no filterState in " + file);
  return m[1];
}

// Parameter values (id -> number) from the state the program saved on closing.
export function valuesOfState(base64) {
  const xml = stateBlockToXml(fromJuceBase64(base64));
  const values = {};
  const head = xml.split(/<abSlot/)[0];
  for (const p of head.matchAll(/<PARAM id="([^"]+)" value="([^"]+)"\/>/g)) values[p[1]] = Number(p[2]);
  return values;
}

// The preset name that a saved state names, its character references resolved.
export function presetNameOfState(base64) {
  const m = /<VINDREL [^>]*presetName="([^"]*)"/.exec(stateBlockToXml(fromJuceBase64(base64)));
  if (!m) throw new Error("the state names no preset");
  return m[1].replace(/&#(\d+);/g, (_, n) => String.fromCodePoint(Number(n)))
    .replace(/&quot;/g, '"').replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&");
}
