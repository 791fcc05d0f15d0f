// A stand-in for the plug-in's side of the web view, injected before the page's scripts.
// It installs what the real web view installs (window.__JUCE__ with postMessage and the
// initialisation data), answers native functions from a settings dump, answers the relays as
// JUCE's parameter attachments do, and records everything the page sends.
// Configured by window.__standInConfig = { settings, latencyMs, echoDelayMs, hold, delay, frame }.
(() => {
  const config = window.__standInConfig || {};
  const settings = JSON.parse(JSON.stringify(config.settings));
  const params = settings.params;
  const byId = new Map(params.map((p, index) => [p.id, { ...p, index }]));
  const kindIds = (kind) => params.filter((p) => p.kind === kind).map((p) => p.id);

  const factoryNames = () => presets.presets.filter((e) => e.factory).map((e) => e.name);
  const presets = JSON.parse(JSON.stringify(settings.presets));

  const clamp = (x, lo, hi) => Math.min(hi, Math.max(lo, x));
  const now = () => performance.now();

  // Native parameter values, in real units (slider), index (combo) or boolean (toggle).
  const values = {};
  for (const p of params) values[p.id] = p.kind === "toggle" ? p.def >= 0.5 : p.def;
  Object.assign(values, config.values || {});

  const s = {
    calls: [], // { name, params, t }
    pushes: [], // { id, kind, value, t } : valueChanged sent by the page to a relay
    relayRequests: [], // { id, t } : requestInitialUpdate
    messages: [], // every message posted by the page
    answered: [], // { name, t }
    reports: [],
    values,
    presets,
    slots: [null, null],
    abSlot: settings.abSlot ?? 0,
    uiScale: settings.uiScale ?? 100,
    updateCheck: settings.updateCheck !== false,
    update: settings.update || "",
    frame: config.frame || null,
    frameCount: 0,
    latencyMs: config.latencyMs ?? 0,
    echoDelayMs: config.echoDelayMs ?? 0,
    echo: config.echo !== false,
    hold: { ...(config.hold || {}) }, // function name -> true: answers wait for release()
    delay: { ...(config.delay || {}) }, // function name -> ms
    held: [],
    relaysInFlight: 0, // relay messages the page has sent that the side has not handled yet
    answers: {}, // function name -> (params) => answer, set by a test to override
    onAnswer: null, // called with the function name after each answer
  };
  window.__standIn = s;

  function emit(eventId, payload) {
    window.__JUCE__.backend.emitByBackend(eventId, JSON.stringify(payload === undefined ? null : payload));
  }
  s.emit = emit;

  function later(ms, fn) {
    setTimeout(fn, ms);
  }

  // --- relays, as JUCE's web parameter attachments answer them ---------------------------------
  function norm(p, v) {
    const prop = clamp((v - p.min) / (p.max - p.min), 0, 1);
    return p.skew === 1 ? prop : Math.pow(prop, p.skew);
  }
  function relayEventId(p) {
    return (p.kind === "combo" ? "__juce__comboBox" : p.kind === "toggle" ? "__juce__toggle" : "__juce__slider") + p.id;
  }
  function wireValue(p) {
    const v = values[p.id];
    if (p.kind === "combo") return p.choices.length > 1 ? v / (p.choices.length - 1) : 0;
    if (p.kind === "toggle") return !!v;
    return v;
  }
  function sendValue(p) {
    emit(relayEventId(p), { eventType: "valueChanged", value: wireValue(p) });
  }
  s.sendValue = (id) => sendValue(byId.get(id));
  // A change made on the native side (host automation, preset load): the relay reports it.
  s.setNative = (id, v) => {
    values[id] = v;
    sendValue(byId.get(id));
  };

  function sendInitial(p) {
    let props;
    if (p.kind === "slider") {
      const interval = p.unit === "int" ? 1 : 0;
      props = {
        start: p.min, end: p.max, skew: p.skew, name: p.name, label: "",
        numSteps: interval ? Math.floor((p.max - p.min) / interval) + 1 : 0x7fffffff,
        interval, parameterIndex: p.index,
      };
    } else if (p.kind === "combo") {
      props = { name: p.name, parameterIndex: p.index, choices: p.choices };
    } else {
      props = { name: p.name, parameterIndex: p.index };
    }
    emit(relayEventId(p), { eventType: "propertiesChanged", ...props });
    sendValue(p);
  }

  function relayEvent(eventId, payload) {
    const m = /^__juce__(slider|comboBox|toggle)(.*)$/.exec(eventId);
    const p = m && byId.get(m[2]);
    if (!p) return false;
    if (payload.eventType === "requestInitialUpdate") {
      s.relayRequests.push({ id: p.id, t: now() });
      sendInitial(p);
      return true;
    }
    if (payload.eventType !== "valueChanged") return true;
    s.pushes.push({ id: p.id, kind: p.kind, value: payload.value, t: now() });
    if (p.kind === "slider") {
      let v = clamp(Number(payload.value), p.min, p.max);
      if (p.unit === "int") v = Math.round(v);
      values[p.id] = v;
    } else if (p.kind === "combo") {
      const n = p.choices.length;
      values[p.id] = Math.round(clamp(Number(payload.value), 0, 1) * (n - 1));
    } else {
      values[p.id] = payload.value >= 0.5 || payload.value === true;
    }
    // The parameter answers every change through its attachment: the echo.
    if (s.echo) {
      const echoed = wireValue(p);
      later(s.echoDelayMs, () => emit(relayEventId(p), { eventType: "valueChanged", value: echoed }));
    }
    return true;
  }

  // --- native functions ---------------------------------------------------------------------------
  function presetsState() {
    return JSON.parse(JSON.stringify(presets));
  }
  function settingsRecord() {
    return {
      synth: !!settings.synth,
      params: settings.params,
      filterGroups: settings.filterGroups,
      abSlot: s.abSlot,
      uiScale: s.uiScale,
      updateCheck: s.updateCheck,
      version: settings.version,
      update: s.update,
      presets: presetsState(),
    };
  }
  function defaultFrame() {
    const n = 240;
    const spectrum = [], curve1 = [], curve2 = [];
    for (let i = 0; i < n; i++) {
      spectrum.push(-30 - 30 * (i / n));
      curve1.push(i < 120 ? 0 : -24 * ((i - 120) / 120));
      curve2.push(-6);
    }
    return { input: -12, output: -6, step: s.frameCount % 16, lfo1: 0, lfo2: 0, spectrum, curve1, curve2 };
  }
  function sortUsers() {
    const f = presets.presets.filter((e) => e.factory);
    const u = presets.presets.filter((e) => !e.factory).sort((a, b) => a.name.toLowerCase().localeCompare(b.name.toLowerCase()));
    presets.presets = f.concat(u);
  }
  // The plug-in stores a preset under its file name: trimmed, without the characters a file
  // name may not hold, cut to 128 characters (a short extension kept whole), trimmed again.
  function storedName(text) {
    let chars = [...String(text).trim()].filter((c) => !'"#@,;:<>*^|?\\/'.includes(c));
    if (chars.length > 128) {
      const ext = chars.lastIndexOf(".");
      const keepExt = ext > Math.max(0, chars.length - 12);
      chars = keepExt ? chars.slice(0, 128 - (chars.length - ext)).concat(chars.slice(ext)) : chars.slice(0, 128);
    }
    return chars.join("").trim();
  }
  function resetAll(except) {
    for (const p of params) if (!except || !except.includes(p.id)) values[p.id] = p.kind === "toggle" ? p.def >= 0.5 : p.def;
    for (const p of params) sendValue(p);
  }

  const natives = {
    getSettings: () => settingsRecord(),
    getFrame: () => {
      s.frameCount++;
      return s.frame || defaultFrame();
    },
    reportView: (args) => {
      if (args.length) s.reports.push({ text: String(args[0]), t: now() });
      return true;
    },
    setUIScale: (args) => {
      if (args.length) s.uiScale = clamp(Math.trunc(Number(args[0])) || 0, 50, 200);
      return s.uiScale;
    },
    abSetSlot: (args) => {
      if (args.length) {
        const slot = clamp(Math.trunc(Number(args[0])) || 0, 0, 1);
        if (slot !== s.abSlot) {
          s.slots[s.abSlot] = { ...values };
          s.abSlot = slot;
          if (s.slots[slot]) Object.assign(values, s.slots[slot]);
          for (const p of params) sendValue(p);
        }
      }
      return { slot: s.abSlot, presets: presetsState() };
    },
    setUpdateCheck: (args) => {
      if (args.length) s.updateCheck = args[0] === true || args[0] === "true" || Number(args[0]) !== 0 && !isNaN(Number(args[0]));
      return s.updateCheck;
    },
    loadPreset: (args) => {
      if (args.length) {
        const name = String(args[0]);
        if (presets.presets.some((e) => e.name === name)) {
          presets.current = name;
          resetAll();
        }
      }
      return presetsState();
    },
    savePreset: (args) => {
      if (args.length) {
        const name = storedName(args[0]);
        if (name && !factoryNames().includes(name)) {
          if (!presets.presets.some((e) => e.name === name)) presets.presets.push({ name, factory: false, category: "" });
          sortUsers();
          presets.current = name;
        }
      }
      return presetsState();
    },
    deletePreset: (args) => {
      if (args.length) {
        const name = String(args[0]);
        const i = presets.presets.findIndex((e) => e.name === name && !e.factory);
        if (i >= 0) {
          presets.presets.splice(i, 1);
          if (presets.current === name) presets.current = "Init";
        }
      }
      return presetsState();
    },
    openAccountPage: () => true,
  };

  // A held call is worked out when it is answered, as a stalled message thread would.
  function answer(call) {
    const result = (s.answers[call.name] || natives[call.name])(call.args);
    s.answered.push({ name: call.name, t: now() });
    emit("__juce__complete", { promiseId: call.resultId, result });
    if (s.onAnswer) s.onAnswer(call.name);
  }
  function invoke({ name, params: args, resultId }) {
    s.calls.push({ name, params: args, t: now() });
    const fn = s.answers[name] || natives[name];
    if (!fn) return; // an unknown function never answers, as in JUCE
    const call = { name, resultId, args: args || [] };
    if (s.hold[name]) s.held.push(call);
    else if (s.delay[name]) later(s.delay[name], () => answer(call));
    else answer(call);
  }
  // Answers every held call of that function (or all), in the order they came.
  s.release = (name) => {
    const out = s.held.filter((c) => !name || c.name === name);
    s.held = s.held.filter((c) => name && c.name !== name);
    out.forEach(answer);
    return out.length;
  };
  // Answers only the oldest held call of that function.
  s.releaseOne = (name) => {
    const i = s.held.findIndex((c) => c.name === name);
    if (i < 0) return 0;
    answer(s.held.splice(i, 1)[0]);
    return 1;
  };
  s.callsOf = (name) => s.calls.filter((c) => c.name === name);

  function handle(message) {
    const { eventId, payload } = JSON.parse(message);
    s.messages.push({ eventId, payload, t: now() });
    if (eventId === "__juce__invoke") invoke(payload);
    else relayEvent(eventId, payload);
  }

  window.__JUCE__ = {
    // The real side handles each message later, on its message thread, in the order sent.
    postMessage: (message) => {
      const relay = JSON.parse(message).eventId !== "__juce__invoke";
      if (relay) s.relaysInFlight += 1;
      later(s.latencyMs, () => {
        if (relay) s.relaysInFlight -= 1;
        handle(message);
      });
    },
    initialisationData: {
      __juce__platform: ["linux"],
      __juce__functions: Object.keys(natives),
      __juce__registeredGlobalEventIds: [],
      __juce__sliders: kindIds("slider"),
      __juce__toggles: kindIds("toggle"),
      __juce__comboBoxes: kindIds("combo"),
    },
  };
})();
