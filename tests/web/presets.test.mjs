// Preset bar, A/B compare, settings dialog, update notice, and outside text kept as text.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startBrowsing, stopBrowsing, openPage, standIn, waitBooted, loadSettingsDump } from "./harness.mjs";

let server, browser;
before(async () => ({ server, browser } = await startBrowsing()));
after(() => stopBrowsing({ server, browser }));

const settings = loadSettingsDump();
const factory = settings.presets.presets.filter((e) => e.factory);
const withPresets = (presets, extra = {}) => ({ settings: { ...settings, presets: { ...settings.presets, ...presets }, ...extra }, echo: false });
const presetName = (page) => page.textContent(".preset-name");
const presetCalls = (page) => page.evaluate(() =>
  window.__standIn.calls.filter((c) => /Preset$/.test(c.name)).map((c) => [c.name, ...c.params]));

test("previous and next wrap around; a current name not in the list steps to the first", async () => {
  const { page, close } = await openPage(browser, server, { native: { echo: false } });
  try {
    await waitBooted(page);
    assert.equal(await presetName(page), "Init");
    await page.click(".preset-step >> text=\u2039");
    await page.waitForFunction((n) => document.querySelector(".preset-name").textContent === n, factory.at(-1).name);
    await page.click(".preset-step >> text=\u203a");
    await page.waitForFunction(() => document.querySelector(".preset-name").textContent === "Init");
    await page.click(".preset-step >> text=\u203a");
    await page.waitForFunction((n) => document.querySelector(".preset-name").textContent === n, factory[1].name);
    assert.deepEqual(await presetCalls(page), [["loadPreset", factory.at(-1).name], ["loadPreset", "Init"], ["loadPreset", factory[1].name]]);
  } finally {
    await close();
  }
  const other = await openPage(browser, server, { native: withPresets({ current: "Gone Away" }) });
  try {
    await waitBooted(other.page);
    await other.page.click(".preset-step >> text=\u203a");
    await other.page.waitForFunction(() => window.__standIn.callsOf("loadPreset").length === 1);
    assert.deepEqual(await presetCalls(other.page), [["loadPreset", factory[0].name]]);
  } finally {
    await other.close();
  }
});

test("the list: dividers per run of categories, user presets last, pick and delete", async () => {
  const presets = [
    { name: "Init", factory: true, category: "Basics" },
    { name: "Warm", factory: true, category: "Basics" },
    { name: "Move", factory: true, category: "Movement" },
    { name: "Back", factory: true, category: "Basics" },
    { name: "Mine", factory: false, category: "" },
    { name: "Zeta", factory: false, category: "" },
  ];
  const { page, close } = await openPage(browser, server, { native: withPresets({ current: "Mine", presets }) });
  try {
    await waitBooted(page);
    await page.click(".preset-name");
    const list = () => page.evaluate(() => [...document.querySelector(".preset-list").children].map((n) =>
      n.classList.contains("preset-divider") ? "-" + n.textContent : n.querySelector(".preset-pick").textContent +
        (n.classList.contains("current") ? "*" : "") + (n.querySelector(".preset-delete") ? "x" : "")));
    assert.deepEqual(await list(), ["-basics", "Init", "Warm", "-movement", "Move", "-basics", "Back", "-your presets", "Mine*x", "Zetax"]);

    // Delete does not pick; the list comes back without it.
    await page.hover(".preset-line >> nth=5");
    await page.click(".preset-line >> nth=5 >> .preset-delete");
    await page.waitForFunction(() => window.__standIn.callsOf("deletePreset").length === 1);
    await page.waitForFunction(() => document.querySelectorAll(".preset-line").length === 5);
    assert.ok(await page.isVisible(".preset-list"), "the list stays open after a delete");
    await page.click(".preset-pick >> text=Move");
    await page.waitForFunction(() => document.querySelector(".preset-name").textContent === "Move");
    assert.ok(await page.isHidden(".preset-list"));
    assert.deepEqual(await presetCalls(page), [["deletePreset", "Zeta"], ["loadPreset", "Move"]]);

    // A press outside the bar closes the list.
    await page.click(".preset-name");
    assert.ok(await page.isVisible(".preset-list"));
    await page.mouse.click(700, 700);
    assert.ok(await page.isHidden(".preset-list"));
  } finally {
    await close();
  }
});

test("save: from Init, from a factory preset (refused with a toast), from a user preset; Escape and blur cancel", async () => {
  const { page, close } = await openPage(browser, server, { native: { echo: false } });
  try {
    await waitBooted(page);
    const field = ".preset-field";
    // From Init: an empty field; only spaces save nothing.
    await page.click(".preset-bar .action >> text=Save");
    assert.equal(await page.inputValue(field), "");
    assert.ok(await page.isHidden(".preset-name"));
    await page.keyboard.type("   ");
    await page.keyboard.press("Enter");
    assert.ok(await page.isHidden(field));
    assert.deepEqual(await presetCalls(page), []);

    await page.click(".preset-bar .action >> text=Save");
    await page.keyboard.type("My Sound");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.querySelector(".preset-name").textContent === "My Sound");

    // From a user preset the field starts with its name; Escape and a click elsewhere cancel.
    await page.click(".preset-bar .action >> text=Save");
    assert.equal(await page.inputValue(field), "My Sound");
    await page.keyboard.press("Escape");
    assert.ok(await page.isHidden(field));
    await page.click(".preset-bar .action >> text=Save");
    await page.keyboard.type(" 2");
    await page.mouse.click(700, 700);
    assert.ok(await page.isHidden(field));
    assert.equal(await presetName(page), "My Sound");
    await page.click(".preset-bar .action >> text=Save");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.__standIn.callsOf("savePreset").length === 2);

    // From a factory preset: an empty field, and its own name is refused with a word.
    await page.click(".preset-name");
    await page.click(".preset-pick >> text=Acid Squelch");
    await page.waitForFunction(() => document.querySelector(".preset-name").textContent === "Acid Squelch");
    await page.click(".preset-bar .action >> text=Save");
    assert.equal(await page.inputValue(field), "");
    await page.keyboard.type("Acid Squelch");
    await page.keyboard.press("Enter");
    await page.waitForSelector(".toast.visible");
    assert.match(await page.textContent(".toast"), /Acid Squelch.*factory preset.*cannot be overwritten/);
    assert.deepEqual(await presetCalls(page), [
      ["savePreset", "My Sound"], ["savePreset", "My Sound"], ["loadPreset", "Acid Squelch"],
    ]);
  } finally {
    await close();
  }
});

test("A/B: one call per change, B's colours and tooltips, B's values shown", async () => {
  const { page, close } = await openPage(browser, server, { native: { echo: false } });
  try {
    await waitBooted(page);
    await page.waitForTimeout(900);
    const accent = () => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--accent").trim().toLowerCase());
    assert.equal(await accent(), "#b5e3d0");
    // Slot B holds other values; the switch reports them through the relays.
    await page.evaluate(() => {
      const s = window.__standIn;
      s.slots[1] = { ...s.values, f1_reso: 0.9, f1_drive: 24 };
    });
    await page.click(".ab-slot >> text=B");
    await page.waitForFunction(() => document.documentElement.classList.contains("slot-b"));
    assert.equal(await accent(), "#b5d4e3");
    await page.waitForTimeout(200);
    const view = await page.evaluate(() => ({
      on: [...document.querySelectorAll(".ab-slot")].map((b) => b.classList.contains("on")),
      titles: [...document.querySelectorAll(".ab-slot")].map((b) => b.title),
      reso: document.querySelector('[data-param="f1_reso"] .knob-readout').textContent,
      drive: document.querySelector('[data-param="f1_drive"] .knob-readout').textContent,
    }));
    assert.deepEqual(view, { on: [false, true], titles: ["Switch to A", "You are on B"], reso: "90%", drive: "+24.0 dB" });
    await page.click(".ab-slot >> text=B");
    await page.waitForTimeout(100);
    assert.deepEqual((await standIn.calls(page, "abSetSlot")).map((c) => c.params), [[1]]);
    await page.click(".ab-slot >> text=A");
    await page.waitForFunction(() => !document.documentElement.classList.contains("slot-b"));
    assert.equal((await page.getAttribute(".ab-slot >> nth=0", "title")), "You are on A");
  } finally {
    await close();
  }
});

test("settings dialog: zoom, update switch, close; an unlisted stored zoom shows no selection", async () => {
  const { page, close } = await openPage(browser, server, { native: withPresets({}, { uiScale: 75, updateCheck: false }) });
  try {
    await waitBooted(page);
    assert.equal(await page.$eval("#settings-overlay select", (s) => s.selectedIndex), -1);
    await page.click(".gear");
    assert.ok(await page.isVisible("#settings-overlay .dialog"));
    await page.waitForFunction(() => window.__standIn.callsOf("getSettings").length === 2);
    assert.equal(await page.isChecked("#settings-overlay input[type=checkbox]"), false);
    await page.selectOption("#settings-overlay select", "80");
    await page.click("#settings-overlay .dialog-row >> text=Tell me when a new version is available");
    await page.waitForFunction(() => window.__standIn.callsOf("setUpdateCheck").length === 1);
    assert.deepEqual((await standIn.calls(page, "setUIScale")).map((c) => c.params), [[80]]);
    assert.deepEqual((await standIn.calls(page, "setUpdateCheck")).map((c) => c.params), [[true]]);
    assert.equal(await page.textContent("#settings-overlay .dialog-hint"), "Off means the plug-in never contacts the internet on its own.");
    await page.click("#settings-overlay .action >> text=Close");
    assert.ok(await page.isHidden("#settings-overlay .dialog"));
    // The darkened backdrop closes it too.
    await page.click(".gear");
    await page.mouse.click(20, 900);
    assert.ok(await page.isHidden("#settings-overlay .dialog"));
  } finally {
    await close();
  }
});

test("update notice: its exact text 2.5 s after start-up, the link opens the account page", async () => {
  const { page, close } = await openPage(browser, server, { native: withPresets({}, { update: "0.2.0" }) });
  try {
    await waitBooted(page);
    await page.waitForTimeout(1500);
    assert.equal(await page.$(".toast"), null);
    await page.waitForSelector(".toast.visible", { timeout: 3000 });
    assert.equal(await page.textContent(".toast-title"), "Vindrel 0.2.0 is available");
    assert.equal(await page.textContent(".toast-body"), `You are running ${settings.version}. Download the new one from your account`);
    await page.click(".toast .site-link");
    await page.waitForFunction(() => window.__standIn.callsOf("openAccountPage").length === 1);
    assert.ok(await page.isVisible(".toast"));
    await page.click(".toast-title");
    await page.waitForSelector(".toast", { state: "detached" });

    await page.click(".gear");
    await page.waitForFunction(() => !document.querySelector(".dialog-update").hidden);
    assert.equal(await page.textContent(".dialog-update"), "Version 0.2.0 is available - download it from your account");
  } finally {
    await close();
  }
});

test("outside text stays text: a hostile version and hostile preset file names", async () => {
  const hostile = `<img src=x onerror="window.__owned=1"><b>9</b>`;
  const presets = [...settings.presets.presets, { name: hostile, factory: false, category: "" }];
  const { page, errors, close } = await openPage(browser, server, {
    native: withPresets({ current: hostile, presets }, { update: hostile, version: `1<i>x</i>` }),
  });
  try {
    await waitBooted(page);
    await page.waitForSelector(".toast.visible", { timeout: 4000 });
    await page.click(".preset-name");
    await page.click(".gear");
    await page.waitForFunction(() => !document.querySelector(".dialog-update").hidden);
    const seen = await page.evaluate(() => ({
      owned: window.__owned === 1,
      markup: document.querySelectorAll("#stage img:not(.brand-logo), #stage b, #stage i").length,
      title: document.querySelector(".toast-title").textContent,
      display: document.querySelector(".preset-name").textContent,
      line: document.querySelector(".preset-line.current .preset-pick").textContent,
      version: document.getElementById("version").textContent,
    }));
    assert.deepEqual(seen, {
      owned: false, markup: 0, title: `Vindrel ${hostile} is available`, display: hostile, line: hostile, version: "v1<i>x</i>",
    });
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

// What the plug-in stores for a typed name: its file name, cleaned and cut to 128 characters.
const STORED = [
  { typed: "my one?", stored: "my one" }, // overwrites the current user preset
  { typed: "  Night: Drive / 2 ", stored: "Night Drive  2" },
  { typed: "x".repeat(140), stored: "x".repeat(128) },
  { typed: "y".repeat(130) + ".abcdefghij", stored: "y".repeat(117) + ".abcdefghij" }, // an extension of 11 stays whole
  { typed: "z".repeat(130) + ".abcdefghijk", stored: "z".repeat(128) }, // one of 12 is cut with the rest
  { typed: "w".repeat(127) + " tail", stored: "w".repeat(127) }, // trimmed again after the cut
  { typed: "\u{1f39b}".repeat(130), stored: "\u{1f39b}".repeat(128) }, // characters, not UTF-16 units
];
const REFUSED = [
  { typed: "Acid Squelch?", says: /"Acid Squelch" is a factory preset/, calls: 0 },
  { typed: " ?*/ ", says: /"\?\*\/".*nothing/, calls: 0 },
  { typed: "Keeper", refuse: true, says: /"Keeper" could not be saved/, calls: 1 },
];

test("save: the answer is judged by the name the plug-in stores; real refusals are told", async () => {
  const mine = [...settings.presets.presets, { name: "my one", factory: false, category: "" }];
  const { page, close } = await openPage(browser, server, { native: withPresets({ current: "my one", presets: mine }) });
  const save = async (typed) => {
    await page.evaluate(() => document.querySelectorAll(".toast").forEach((t) => t.remove()));
    const answered = await page.evaluate(() => window.__standIn.answered.filter((a) => a.name === "savePreset").length);
    await page.click(".preset-bar .action >> text=Save");
    await page.fill(".preset-field", typed);
    await page.press(".preset-field", "Enter");
    return answered;
  };
  const savesAnswered = (page, n) => page.waitForFunction((k) => window.__standIn.answered.filter((a) => a.name === "savePreset").length === k, n);
  try {
    await waitBooted(page);
    for (const c of STORED) {
      const n = await save(c.typed);
      await savesAnswered(page, n + 1);
      await page.waitForFunction((s) => document.querySelector(".preset-name").textContent === s, c.stored);
      await page.waitForTimeout(50);
      assert.equal(await page.$(".toast"), null, `"${c.typed}" was saved as "${c.stored}": no failure told`);
    }
    for (const c of REFUSED) {
      if (c.refuse) await page.evaluate(() => { window.__standIn.answers.savePreset = () => JSON.parse(JSON.stringify(window.__standIn.presets)); });
      const calls = (await standIn.calls(page, "savePreset")).length;
      const n = await save(c.typed);
      if (c.calls) await savesAnswered(page, n + c.calls);
      await page.waitForSelector(".toast.visible");
      assert.match(await page.textContent(".toast"), c.says, `"${c.typed}"`);
      assert.equal((await standIn.calls(page, "savePreset")).length, calls + c.calls, `"${c.typed}": calls to the plug-in`);
    }
  } finally {
    await close();
  }
});

// Every press outside the preset bar closes its list, also on controls that keep the press.
const PRESSES = [
  ["a knob's readout", '[data-param="f1_cutoff"] .knob-readout'],
  ["a knob's dial", '[data-param="f1_cutoff"] .knob-dial'],
  ["an amount bar", '.amount-bar[data-param="mod2_amt"]'],
  ["a sequencer bar", '.seq-bar[data-param="seq_step9"]'],
  ["a panel's title", ".panel-title >> text=Oscillator"],
];

test("a press anywhere outside the preset bar closes the list", async () => {
  const { page, close } = await openPage(browser, server, { native: { echo: false } });
  try {
    await waitBooted(page);
    for (const [what, selector] of PRESSES) {
      await page.click(".preset-name");
      assert.ok(await page.isVisible(".preset-list"), `${what}: the list opened`);
      const box = await page.locator(selector).boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      assert.ok(await page.isHidden(".preset-list"), `${what}: the press closed the list`);
      await page.mouse.up();
      await page.keyboard.press("Escape"); // a readout's click opens its field
    }
  } finally {
    await close();
  }
});
