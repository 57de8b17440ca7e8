// The handset's page. Everything it does, it does by sending console lines to POST /command, one
// at a time and in order; what the handset shows and reports comes back as server-sent events.
"use strict";

const screen = document.getElementById("screen");
const context = screen.getContext("2d");
const consoleOutput = document.getElementById("console-output");
const consoleInput = document.getElementById("console-input");
const logPane = document.getElementById("log");
const $ = (id) => document.getElementById(id);

// Commands run strictly one after another, in the order the page made them.
let chain = Promise.resolve();

function appendConsole(text, className) {
  const span = document.createElement("span");
  if (className) span.className = className;
  span.textContent = text.endsWith("\n") ? text : text + "\n";
  consoleOutput.append(span);
  consoleOutput.scrollTop = consoleOutput.scrollHeight;
}

/// Sends one console line. `echo` shows it and its output in the console box; errors always show.
function send(line, echo = true) {
  const result = chain.then(async () => {
    const response = await fetch("/command", { method: "POST", body: line });
    return { ok: response.ok, text: await response.text() };
  });
  chain = result.catch(() => {});
  result.then(({ ok, text }) => {
    if (echo || !ok) {
      appendConsole("> " + line, "echo");
      if (text) appendConsole(text, ok ? "" : "error");
    }
  }, (failure) => appendConsole("error: the handset does not answer (" + failure + ")", "error"));
  return result;
}

function quote(text) {
  return '"' + text.replaceAll('"', '""') + '"';
}

// The screen, drawn at twice its size with sharp pixels.
function drawScreen(data) {
  const [width, height, png] = data.split(" ");
  const picture = new Image();
  picture.onload = () => {
    if (screen.width !== Number(width) || screen.height !== Number(height)) {
      screen.width = Number(width);
      screen.height = Number(height);
      screen.classList.toggle("turned", screen.width > screen.height);
    }
    context.drawImage(picture, 0, 0);
    screen.dataset.frames = String(Number(screen.dataset.frames || 0) + 1);
  };
  picture.src = "data:image/png;base64," + png;
}

// The stylus by mouse or touch: press, move and release become down, move and up at screen pixels.
// A press held still is a tap-and-hold for the handset, as on the device.
let stylusDown = false;
let lastPoint = null;
let moveInFlight = false;
let nextMove = null;

function screenPoint(event) {
  const box = screen.getBoundingClientRect();
  const x = Math.floor(((event.clientX - box.left) * screen.width) / box.width);
  const y = Math.floor(((event.clientY - box.top) * screen.height) / box.height);
  return [Math.min(Math.max(x, 0), screen.width - 1), Math.min(Math.max(y, 0), screen.height - 1)];
}

function sendMove(point) {
  moveInFlight = true;
  send(`move ${point[0]} ${point[1]}`, false).finally(() => {
    moveInFlight = false;
    if (nextMove && stylusDown) {
      const point = nextMove;
      nextMove = null;
      sendMove(point);
    }
  });
}

screen.addEventListener("pointerdown", (event) => {
  screen.focus();
  screen.setPointerCapture(event.pointerId);
  stylusDown = true;
  lastPoint = screenPoint(event);
  send(`down ${lastPoint[0]} ${lastPoint[1]}`, false);
  event.preventDefault();
});
screen.addEventListener("pointermove", (event) => {
  if (!stylusDown) return;
  const point = screenPoint(event);
  if (point[0] === lastPoint[0] && point[1] === lastPoint[1]) return;
  lastPoint = point;
  if (moveInFlight) nextMove = point;
  else sendMove(point);
});
function release(event) {
  if (!stylusDown) return;
  stylusDown = false;
  nextMove = null;
  const point = screenPoint(event);
  send(`up ${point[0]} ${point[1]}`, false);
}
screen.addEventListener("pointerup", release);
screen.addEventListener("pointercancel", release);

const keyNames = { ArrowUp: "up", ArrowDown: "down", ArrowLeft: "left", ArrowRight: "right",
                   Enter: "enter", Escape: "escape", Tab: "tab", Backspace: "backspace" };
screen.addEventListener("keydown", (event) => {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  if (keyNames[event.key]) {
    send("key " + keyNames[event.key], false);
  } else if (event.key.length === 1) {
    send("type " + quote(event.key), false);
  } else {
    return;
  }
  event.preventDefault();
});

// Buttons that are one command each.
for (const button of document.querySelectorAll("[data-command]")) {
  button.addEventListener("click", () => send(button.dataset.command));
}

// Device controls: each sends its console command; each shows what the handset reports.
const battery = $("battery");
battery.addEventListener("input", () => { $("battery-value").textContent = battery.value; });
battery.addEventListener("change", () => send("power battery " + battery.value));
$("flag").addEventListener("change", (event) => send("power flag " + event.target.value));
$("ac").addEventListener("change", (event) => send("power ac " + (event.target.checked ? "on" : "off")));
$("memory-set").addEventListener("click", () => send(`memory ${$("memory-total").value} ${$("memory-free").value}`));
$("storage-set").addEventListener("click", () => send(`storage ${$("storage-total").value} ${$("storage-free").value}`));
for (const alarm of document.querySelectorAll(".alarm")) {
  alarm.addEventListener("change", () => send(`alarm ${alarm.dataset.index} ${alarm.checked ? "on" : "off"}`));
}
$("gprs").addEventListener("change", (event) => send("gprs " + event.target.value));
$("desktop").addEventListener("change", (event) => send("desktop " + event.target.value));
$("service").addEventListener("change", (event) => send("gsm service " + event.target.value));
$("operator-set").addEventListener("click", () => send("gsm operator " + quote($("operator").value)));
$("forward-set").addEventListener("click", () =>
  send(`gsm forward set ${$("forward-condition").value} ${quote($("forward-number").value)}`));
$("forward-clear").addEventListener("click", () => send("gsm forward clear " + $("forward-condition").value));
$("forward-condition").addEventListener("change", () => showForward());
$("fail-set").addEventListener("click", () => send("gsm fail forward " + $("fail-count").value));
$("call-incoming").addEventListener("click", () => send("call incoming " + quote($("call-number").value)));
$("sms-send").addEventListener("click", () => send(`sms ${quote($("call-number").value)} ${quote($("sms-text").value)}`));
$("rotate").addEventListener("change", (event) => send("rotate " + event.target.value));
$("messenger").addEventListener("change", (event) => send("messenger credentials " + (event.target.checked ? "on" : "off")));

const flagNames = { 1: "high", 2: "low", 4: "critical", 8: "charging", 0: "none" };

/// Sets a control from the handset's report, unless the user is working it right now.
function show(element, property, value) {
  if (document.activeElement !== element) element[property] = value;
}

function showState(state) {
  show(battery, "value", state.battery === 255 ? 0 : state.battery);
  $("battery-value").textContent = state.battery === 255 ? "unknown " : String(state.battery);
  show($("flag"), "value", state.flag & 8 ? "charging" : flagNames[state.flag] || "none");
  show($("ac"), "checked", state.ac);
  show($("memory-total"), "value", state.memoryTotal);
  show($("memory-free"), "value", state.memoryFree);
  if ("storageTotal" in state) {
    show($("storage-total"), "value", state.storageTotal);
    show($("storage-free"), "value", state.storageFree);
  }
  show($("gprs"), "value", state.gprs);
  show($("desktop"), "value", state.desktop);
  show($("messenger"), "checked", state.messenger);
  for (const alarm of document.querySelectorAll(".alarm")) show(alarm, "checked", state.alarms[alarm.dataset.index]);
  // Landscape is 90 or 270 degrees; the report cannot tell which, so a turned choice stays.
  if (state.width <= state.height) show($("rotate"), "value", "0");
  else if ($("rotate").value === "0") show($("rotate"), "value", "90");
  if ("service" in state) {
    show($("service"), "value", state.service);
    show($("operator"), "value", state.operator);
    $("fail-left").textContent = state.failuresLeft > 0 ? `${state.failuresLeft} left` : "";
    $("call-state").textContent = state.call + (state.caller ? " " + state.caller : "");
    forwarding = state.forward;
    showForward();
  }
  showTray(state.tray);
}

// The forwarding number the network holds for the chosen condition.
let forwarding = {};
function showForward() {
  const number = forwarding[$("forward-condition").value];
  show($("forward-number"), "value", number ?? "");
  $("forward-number").placeholder = number ? "" : "off";
}

// The tray icons, each with its picture; a click taps it where the taskbar shows it.
function showTray(icons) {
  const list = $("tray");
  list.replaceChildren();
  for (const icon of icons) {
    const item = document.createElement("li");
    item.dataset.id = icon.id;
    if ("x" in icon) Object.assign(item.dataset, { x: icon.x, y: icon.y, w: icon.w, h: icon.h });
    const picture = document.createElement("img");
    picture.alt = "";
    if (icon.png) picture.src = "data:image/png;base64," + icon.png;
    const label = document.createElement("span");
    label.textContent = `${icon.owner} ${icon.id}` + (icon.picture !== "none" ? ` picture ${icon.picture}` : "");
    item.append(picture, label);
    item.addEventListener("click", () => send("trayclick " + icon.id));
    list.append(item);
  }
}

// The event log, newest last.
let logCount = 0;
function showLog(update) {
  const fresh = update.lines.slice(Math.max(0, logCount - update.first));
  if (update.first > logCount) logPane.append(`... ${update.first - logCount} earlier lines\n`);
  if (fresh.length === 0) return;
  const atBottom = logPane.scrollTop + logPane.clientHeight >= logPane.scrollHeight - 4;
  logPane.append(fresh.join("\n") + "\n");
  logCount = update.first + update.lines.length;
  if (atBottom) logPane.scrollTop = logPane.scrollHeight;
}

// The console box, with a history on the up and down keys.
const history = [];
let historyAt = 0;
consoleInput.addEventListener("keydown", (event) => {
  if (event.key === "Enter") {
    const line = consoleInput.value;
    if (line.trim() === "") return;
    history.push(line);
    historyAt = history.length;
    consoleInput.value = "";
    send(line);
  } else if (event.key === "ArrowUp" && historyAt > 0) {
    consoleInput.value = history[--historyAt];
    event.preventDefault();
  } else if (event.key === "ArrowDown" && historyAt < history.length) {
    historyAt++;
    consoleInput.value = historyAt < history.length ? history[historyAt] : "";
    event.preventDefault();
  }
});

// The screenshot: the PNG bytes the handset sends, offered as a download.
$("shot").addEventListener("click", async () => {
  const response = await fetch("/screen.png");
  const link = $("shot-link");
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(await response.blob());
  link.hidden = false;
  link.click();
});

// Updates pushed by the handset.
const updates = new EventSource("/updates");
updates.addEventListener("open", () => { $("connection").textContent = "connected"; });
updates.addEventListener("error", () => { $("connection").textContent = "disconnected; retrying"; });
updates.addEventListener("screen", (event) => drawScreen(event.data));
updates.addEventListener("state", (event) => showState(JSON.parse(event.data)));
updates.addEventListener("log", (event) => showLog(JSON.parse(event.data)));
