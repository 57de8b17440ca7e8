// The handset's web page in headless Chromium: starts `handset run` on a fresh image, opens the
// page and works it as a user would, checking what the page shows against what the handset did.
// Usage: node tests/web/page_test.mjs HANDSET [SCREENSHOT.png]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, delimiter } from "node:path";
import { createServer } from "node:net";
import { chromium } from "playwright-core";

const [handsetPath, screenshotPath] = process.argv.slice(2);
if (!handsetPath) {
  console.error("usage: node tests/web/page_test.mjs HANDSET [SCREENSHOT.png]");
  process.exit(2);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      if (existsSync(join(folder, name))) return join(folder, name);
    }
  }
  throw new Error("no chromium on PATH (or set CHROMIUM)");
}

function check(condition, what) {
  if (!condition) throw new Error("failed: " + what);
  console.log("ok: " + what);
}

async function until(what, probe, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out: " + what);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Without a terminal the handset does not print its address, so the test picks a free port itself.
const port = await new Promise((resolve) => {
  const probe = createServer().listen(0, "127.0.0.1", () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});
const address = `http://127.0.0.1:${port}/`;
const folder = mkdtempSync(join(tmpdir(), "handset-web-"));
const handset = spawn(handsetPath, ["run", "--image", join(folder, "image"), "--port", String(port)], { stdio: ["pipe", "pipe", "inherit"] });
let handsetOutput = "";
handset.stdout.on("data", (chunk) => { handsetOutput += chunk; });
const exited = new Promise((resolve) => handset.on("exit", (code) => resolve(code)));
let browser;
let page;

try {
  await until("the page's server", () => fetch(address).then((response) => response.ok, () => false));
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  page.on("pageerror", (error) => { throw error; });
  await page.goto(address);

  // A console line typed into the page's console box; its output as the box shows it.
  async function runInConsole(line) {
    const before = await page.locator("#console-output > span").count();
    await page.fill("#console-input", line);
    await page.press("#console-input", "Enter");
    await until("the output of " + line, async () => (await page.locator("#console-output > span").count()) >= before + 2);
    return page.locator("#console-output > span").nth(before + 1).textContent();
  }
  const pixel = (x, y) => page.evaluate(([x, y]) => {
    const [r, g, b] = document.getElementById("screen").getContext("2d").getImageData(x, y, 1, 1).data;
    return ((r << 16) | (g << 8) | b).toString(16).toUpperCase().padStart(6, "0");
  }, [x, y]);
  // A click on the screen canvas at a screen pixel.
  async function tapScreen(x, y) {
    const box = await page.locator("#screen").boundingBox();
    const size = await page.evaluate(() => [screen.width, document.getElementById("screen").width]);
    const scale = box.width / size[1];
    await page.mouse.click(box.x + (x + 0.5) * scale, box.y + (y + 0.5) * scale);
  }

  check((await runInConsole("help")).includes("reg get"), "help answers in the console box");
  await runInConsole("reg set HKCU\\Software\\Norv\\NorvPlus Settings sz 1111111111111111");
  await runInConsole("boot");
  await runInConsole('launch "\\Windows\\norvplus.exe"');

  // The taskbar's colours: the start flag's red, the bar's blue.
  await until("the taskbar on the canvas", async () => (await pixel(5, 5)) === "E83020" && (await pixel(120, 2)) === "002880");
  check(true, "the canvas shows the taskbar's colours");

  // The phone profile icon, where the tray list says the taskbar shows it.
  const profileIcon = page.locator('#tray li[data-id="12548"]');
  await until("the phone profile tray icon", async () => (await profileIcon.count()) === 1 && (await profileIcon.getAttribute("data-x")) !== null);
  const iconX = Number(await profileIcon.getAttribute("data-x")) + 8;
  const iconY = Number(await profileIcon.getAttribute("data-y")) + 8;
  await tapScreen(iconX, iconY);
  const headingBlue = () => page.evaluate(() => {
    const data = document.getElementById("screen").getContext("2d").getImageData(0, 27, 160, 14).data;
    let blue = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] < 80 && data[i + 1] < 80 && data[i + 2] > 200) blue++;
    return blue > 20;
  });
  await until("the phone profile dialog's heading", headingBlue, 5000);
  check(true, "a click on the phone profile icon opens the dialog (its heading's blue is on the canvas)");

  await tapScreen(20, 119); // "Silent"
  await tapScreen(225, 13); // the title bar's ok
  await until("phnProfile 1", async () =>
    (await runInConsole("reg get HKCU\\Software\\Norv\\NorvPlus phnProfile")).includes("REG_DWORD 0x00000001"), 10000);
  check(true, 'choosing "Silent" and ok writes phnProfile 1');

  // The battery slider: BTRY follows at the next status cycle, and so does the tray's picture.
  const batteryIcon = page.locator('#tray li[data-id="12549"] span');
  const batteryPictureBefore = await batteryIcon.textContent();
  const batteryImage = page.locator('#tray li[data-id="12549"] img');
  const batteryImageBefore = await batteryImage.getAttribute("src");
  await page.locator("#battery").fill("30");
  await until("BTRY 30", async () =>
    (await runInConsole("reg get HKCU\\Software\\Norv\\NorvPlus BTRY")).includes("(30)"), 20000);
  check(true, "the battery slider changes BTRY");
  await until("the battery picture", async () => (await batteryIcon.textContent()) !== batteryPictureBefore &&
    (await batteryImage.getAttribute("src")) !== batteryImageBefore, 5000);
  check(true, "the battery slider changes the tray's battery picture: " + (await batteryIcon.textContent()));
  check((await page.inputValue("#battery")) === "30", "the slider shows the level the handset reports");

  const log = await page.textContent("#log");
  check(log.includes("start \\Windows\\taskbar.exe") && log.includes("start \\Windows\\norvplus.exe"),
        "the event log pane shows the start lines");

  check((await runInConsole("shot /tmp/from-page.png")).startsWith("error: shot writes a host file"),
        "shot FILE is refused from the page");
  const shot = await page.evaluate(async () => {
    const response = await fetch("/screen.png");
    const bytes = new Uint8Array(await response.arrayBuffer());
    return response.headers.get("content-type") + " " + bytes[1] + bytes[2] + bytes[3];
  });
  check(shot === "image/png 807871", "the screenshot is PNG bytes sent to the page");

  // Bad requests get errors and change nothing; the handset keeps running.
  const unknownPath = await fetch(address + "nope");
  check(unknownPath.status === 404, "an unknown path is answered 404");
  const unknownCommand = await fetch(address + "command", { method: "POST", body: "frobnicate 3" });
  check(unknownCommand.status === 422 && (await unknownCommand.text()).includes("unknown command"),
        "an unknown command is answered 422 with its error");
  const huge = await fetch(address + "command", { method: "POST", body: "x".repeat(10 * 1024 * 1024) }).catch((e) => e);
  check(huge instanceof Error || huge.status === 413, "a 10 MB body is refused");
  const alive = await fetch(address + "command", { method: "POST", body: "time" });
  check(alive.status === 200, "the handset keeps running after the bad requests");

  if (screenshotPath) {
    await page.screenshot({ path: screenshotPath });
    console.log("screenshot: " + screenshotPath);
  }
  await browser.close();
  browser = undefined;
  handset.stdin.end();
  const code = await exited;
  check(code === 0, "the handset ends with status 0 when standard input ends");
  console.log("web page test passed");
} catch (error) {
  console.error(error.stack || String(error));
  console.error("handset output:\n" + handsetOutput);
  if (page && screenshotPath) await page.screenshot({ path: screenshotPath }).catch(() => {});
  process.exitCode = 1;
} finally {
  if (browser) await browser.close().catch(() => {});
  if (handset.exitCode === null) handset.kill("SIGKILL");
  rmSync(folder, { recursive: true, force: true });
}
