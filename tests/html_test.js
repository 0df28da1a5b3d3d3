#!/usr/bin/env node
// scenario-view html in a real browser: Debian's chromium, headless, driven
// through its DevTools protocol over --remote-debugging-pipe (node alone, no
// package). A small document's page: no console error, no network request,
// one row per node with the sender first, a wheel step zooms about the
// pointer by the page's factor, hovering a known wake-up shows its figures,
// the table is `stats --format json`, sorting works, the picture is not
// blank (saved as html_test.png); in both themes its colours, read back
// from the canvas, keep WCAG contrast targets, and its PNG and SVG exports
// are the view as drawn. The large document (100 nodes x 100,000
// wake-ups): the page at most a tenth of its text, drawn without error, and
// every zoom and pan redrawn. How fast is measured by bench/page_timing.js,
// with this file's driver, not checked here: a loaded machine would fail
// any time limit.
// Usage: html_test.js SCENARIO-VIEW SCENARIOS [CHROMIUM] (status 77 when
// there is no CHROMIUM)
"use strict";
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

// The programs the driver runs and the folder it works in: use() sets them.
const tools = { view: null, generator: null, browser: null, work: null };
function use(view, generator, browser = "/usr/bin/chromium") {
  Object.assign(tools, { view, generator, browser });
  tools.work = fs.mkdtempSync(path.join(os.tmpdir(), "html-test-"));
}
const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
}

// One browser, one page, the protocol's messages NUL-terminated on fds 3, 4.
class Browser {
  constructor() {
    this.child = spawn(tools.browser, [
      "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
      "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
      "--disable-extensions", "--disable-sync", "--window-size=1400,1000",
      "--user-data-dir=" + path.join(tools.work, "profile"), "about:blank",
    ], { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    let pending = Buffer.alloc(0);
    this.child.stdio[4].on("data", (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      for (let end = pending.indexOf(0); end >= 0; end = pending.indexOf(0)) {
        const message = JSON.parse(pending.subarray(0, end).toString("utf8"));
        pending = pending.subarray(end + 1);
        if (message.id && this.waiting.has(message.id)) {
          const { resolve, reject } = this.waiting.get(message.id);
          this.waiting.delete(message.id);
          if (message.error) reject(new Error(JSON.stringify(message.error)));
          else resolve(message.result);
        } else {
          for (const listen of this.listeners) listen(message);
        }
      }
    });
  }
  send(method, params = {}, sessionId) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }
  // Ends the browser it started, by its pid, and waits until it is gone.
  close() {
    return new Promise((resolve) => {
      if (this.child.exitCode !== null || this.child.signalCode !== null) return resolve();
      const hard = setTimeout(() => this.child.kill("SIGKILL"), 5000);
      this.child.once("exit", () => { clearTimeout(hard); resolve(); });
      this.child.kill("SIGTERM");
    });
  }
}

// A page session: its commands, console errors and requests.
async function openPage(browser) {
  const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await browser.send("Target.attachToTarget", { targetId, flatten: true });
  const page = {
    errors: [], requests: [], loaded: 0,
    send: (method, params) => browser.send(method, params, sessionId),
  };
  browser.listeners.push((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === "Runtime.exceptionThrown") page.errors.push(JSON.stringify(m.params.exceptionDetails));
    if (m.method === "Runtime.consoleAPICalled" && (m.params.type === "error" || m.params.type === "warning")) {
      page.errors.push(JSON.stringify(m.params.args));
    }
    if (m.method === "Log.entryAdded" && m.params.entry.level === "error") page.errors.push(m.params.entry.text);
    if (m.method === "Network.requestWillBeSent") page.requests.push(m.params.request.url);
    if (m.method === "Page.loadEventFired") page.loaded++;
  });
  for (const domain of ["Page", "Runtime", "Log", "Network"]) await page.send(domain + ".enable");
  page.evaluate = async (expression) => {
    const r = await page.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(expression + ": " + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  };
  page.open = async (file) => {
    const loaded = page.loaded;
    await page.send("Page.navigate", { url: "file://" + file });
    for (let i = 0; i < 600 && (page.loaded === loaded || !(await page.evaluate("window.__timing && window.__timing.firstPicture !== null"))); ++i) {
      await new Promise((r) => setTimeout(r, 50));
    }
  };
  return page;
}

function makePage(name, args, pageArgs = []) {
  const json = path.join(tools.work, name + ".json"), html = path.join(tools.work, name + ".html");
  fs.writeFileSync(json, execFileSync(tools.generator, args, { maxBuffer: 1 << 30 }));
  fs.writeFileSync(html, execFileSync(tools.view, ["html", ...pageArgs, json], { maxBuffer: 1 << 30 }));
  return { json, html };
}

// The table's cells as the page shows the figures of `stats --format json`:
// numbers to six significant digits, whole numbers whole.
function shown(v) {
  if (typeof v === "number" && !Number.isInteger(v)) return String(Number(v.toPrecision(6)));
  return v === null ? "-" : typeof v === "boolean" ? (v ? "*" : "") : String(v);
}
// The full value a cell shows on hover: its title, for numbers only.
function titled(v) {
  return typeof v === "number" ? String(v) : "";
}

async function small(browser) {
  const { json, html } = makePage("small",
    ["7", "1000", "10", "4", "20", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"],
    ["--min-overlap", "1", "--span", "800"]);
  const page = await openPage(browser);
  await page.open(html);
  check(page.errors.length === 0, "console errors: " + page.errors.join("; "));
  check(page.requests.every((u) => u === "file://" + html), "network requests: " + page.requests.join(" "));
  const rows = await page.evaluate("__view.rows()");
  check(rows.length === 20 && rows[0] === "on0" && (await page.evaluate("__view.rowTop('on0')")) < (await page.evaluate("__view.rowTop('on1')")), "rows: " + rows.join(" "));

  // --span 800 ends the axis and the whole span at 800, not at the last
  // wake-up's end.
  const last = Math.max(...Object.values(JSON.parse(fs.readFileSync(json, "utf8")).nodes)
    .map((n) => n.wake_ts.reduce((m, t, i) => Math.max(m, t + n.wake_duration[i]), 0)));
  check(last > 800 && JSON.stringify(await page.evaluate("__view.span()")) === "[0,800]", "--span 800: the span " + last);
  await page.evaluate("document.getElementById('reset').click()");
  check(JSON.stringify(await page.evaluate("__view.window()")) === "[0,800]", "--span 800: the whole span's window");

  // A wheel step of 100 about a pointer a quarter of the way in: e times.
  const box = await page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.left, r.top]; })()");
  const label = await page.evaluate("__view.label"), width = await page.evaluate("__view.plotWidth()");
  const factor = Math.E;
  const [a, b] = await page.evaluate("__view.window()");
  const x = Math.round(label + width / 4), share = (x - label) / width;
  await page.send("Input.dispatchMouseEvent", { type: "mouseWheel", x: box[0] + x, y: box[1] + 60, deltaX: 0, deltaY: -100, modifiers: 2 });
  const [c, d] = await page.evaluate("__view.window()");
  const about = a + (b - a) * share;
  check(Math.abs((d - c) - (b - a) / factor) < 1e-9 * (b - a), "a wheel step zooms by " + factor + ": " + [a, b, c, d]);
  check(Math.abs((c + (d - c) * share) - about) < 1e-6 * (b - a), "the time under the pointer stays: " + [about, c, d]);

  // Hovering node on3's fifth wake-up.
  const doc = JSON.parse(fs.readFileSync(json, "utf8"));
  const start = doc.nodes.on3.wake_ts[4], length = doc.nodes.on3.wake_duration[4];
  await page.evaluate(`__view.setWindow(${start - 20}, ${start + 20})`);
  const top = await page.evaluate("__view.rowTop('on3')");
  const px = label + (start + length / 2 - (start - 20)) / 40 * width;
  await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: box[0] + px, y: box[1] + top + 9 });
  const tip = await page.evaluate("__view.tip()");
  check(tip.startsWith("on3\nstart " + start + "\nlength " + length + "\n"), "the hovered wake-up: " + JSON.stringify(tip));
  check(/shared with the sender/.test(tip), "the hovered wake-up's shared time: " + JSON.stringify(tip));

  // The table is the figures of stats --format json, sortable.
  const stats = JSON.parse(execFileSync(tools.view, ["stats", "--format", "json", "--min-overlap", "1", "--span", "800", json]).toString());
  const expected = stats.files[0].nodes.map((n) => Object.values(n).map(shown));
  const cells = await page.evaluate("Array.from(document.querySelectorAll('#figures tbody tr')).map((tr) => Array.from(tr.children).map((td) => td.textContent))");
  check(JSON.stringify(cells) === JSON.stringify(expected), "the table differs from stats --format json");
  const titles = await page.evaluate("Array.from(document.querySelectorAll('#figures tbody tr')).map((tr) => Array.from(tr.children).map((td) => td.title))");
  check(JSON.stringify(titles) === JSON.stringify(stats.files[0].nodes.map((n) => Object.values(n).map(titled))),
        "the table's titles differ from stats --format json's full values");
  check(stats.files[0].nodes.some((n) => Object.values(n).some((v) => typeof v === "number" && shown(v) !== String(v))),
        "no figure of the table is rounded");
  for (const [value, text] of [[0.2000200020002, "0.20002"], [123.4567891, "123.457"], [1e-7 / 3, "3.33333e-8"],
                               [0.1 + 0.2, "0.3"], [-2.5, "-2.5"], [42, "42"], [1234567890, "1234567890"], [1e21 + 0.5, "1e+21"]]) {
    const got = await page.evaluate(`__view.sixDigits(${value})`);
    check(got === text, `six digits of ${value}: ${got}, not ${text}`);
  }
  const heads = await page.evaluate("Array.from(document.querySelectorAll('#figures th')).map((th) => th.textContent)");
  check(JSON.stringify(heads) === JSON.stringify(Object.keys(stats.files[0].nodes[0])), "the table's columns: " + heads);
  const column = heads.indexOf("first_meeting");
  await page.evaluate(`document.querySelectorAll('#figures th')[${column}].click()`);
  const sorted = await page.evaluate(`Array.from(document.querySelectorAll('#figures tbody tr')).map((tr) => tr.children[${column}].textContent)`);
  const numbers = sorted.filter((v) => v !== "-").map(Number);
  check(numbers.every((v, i) => i === 0 || numbers[i - 1] <= v) && sorted.slice(numbers.length).every((v) => v === "-"),
    "sorted by first_meeting: " + sorted.join(" "));

  // The headers sort from the keyboard, say so to screen readers, and sort
  // keys naturally (on2 before on10).
  await page.evaluate(`document.querySelectorAll('#figures th')[0].focus()`);
  await page.send("Input.dispatchKeyEvent", { type: "keyDown", key: "Enter", code: "Enter", windowsVirtualKeyCode: 13 });
  const byKey = await page.evaluate("[document.querySelectorAll('#figures th')[0].getAttribute('aria-sort'), Array.from(document.querySelectorAll('#figures tbody tr')).map((tr) => tr.children[0].textContent)]");
  const natural = Array.from({ length: 20 }, (_, i) => "on" + i);
  check(byKey[0] === "ascending" && JSON.stringify(byKey[1]) === JSON.stringify(natural), "sorted by node: " + JSON.stringify(byKey));

  // Zoomed in: each wake-up and shared stretch (saved as html_test_zoomed.png).
  await page.evaluate("__view.setWindow(100, 160)");
  const zoomed = await page.send("Page.captureScreenshot", { format: "png" });
  fs.writeFileSync(path.join(process.env.HTML_TEST_SHOTS || tools.work, "html_test_zoomed.png"), Buffer.from(zoomed.data, "base64"));
  // The whole span again; the picture is not blank.
  await page.evaluate("__view.setWindow(-Infinity, Infinity)");
  const inked = await page.evaluate("(() => { const c = document.getElementById('canvas'); const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; let n = 0; for (let i = 0; i < d.length; i += 4) if (d[i] < 200 || d[i + 1] < 200 || d[i + 2] < 200) ++n; return n; })()");
  check(inked > 5000, "the picture is blank: " + inked + " inked pixels");
  const shot = await page.send("Page.captureScreenshot", { format: "png" });
  fs.writeFileSync(path.join(process.env.HTML_TEST_SHOTS || tools.work, "html_test.png"), Buffer.from(shot.data, "base64"));
  // At twice the pixel density, the canvas holds twice the pixels.
  await page.send("Emulation.setDeviceMetricsOverride", { width: 1400, height: 1000, deviceScaleFactor: 2, mobile: false });
  // The page redraws on the resize that follows; a loaded machine may take a
  // while, so wait for it (up to 10 s) rather than a fixed time.
  let density = [];
  for (let waited = 0; waited <= 10000; waited += 100) {
    density = await page.evaluate("(() => { const c = document.getElementById('canvas'); return [c.width, c.getBoundingClientRect().width]; })()");
    if (density[0] === 2 * density[1]) break;
    // Headless Chromium does not always announce an emulated density: say
    // that the window changed, as a move to another screen would.
    await page.evaluate("window.dispatchEvent(new Event('resize')), new Promise((r) => setTimeout(r, 100))");
  }
  check(density[0] === 2 * density[1], "at a density of 2, the canvas is " + density);
  await page.send("Emulation.clearDeviceMetricsOverride");
  check(page.errors.length === 0, "console errors: " + page.errors.join("; "));
}

// A document beyond the page's budget (--max-wakeups): occupancy at every
// zoom level, the wake-ups of a window from the start, and a note saying so.
async function limited(browser) {
  const { json, html } = makePage("limited",
    ["7", "10000", "10", "4", "10", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"],
    ["--max-wakeups", "2000"]);
  const page = await openPage(browser);
  await page.open(html);
  const note = await page.evaluate("document.getElementById('note').textContent");
  check(note.startsWith("This document holds 10,000 wake-ups, more than the page holds in full (2,000)") &&
        note.includes("every wake-up only from 0 to 2000"), "limited: the note: " + JSON.stringify(note));
  check(JSON.stringify(await page.evaluate("__view.span()")) === "[0,10000]", "limited: the span");
  const spanned = await openPage(browser);
  await spanned.open(makePage("limited-span", ["7", "10000", "10", "4", "10", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32",
    "250kbps", "16", "0.5"], ["--max-wakeups", "2000", "--span", "6000"]).html);
  check(JSON.stringify(await spanned.evaluate("__view.span()")) === "[0,6000]", "limited, --span 6000: the span");
  check(spanned.errors.length === 0, "limited, --span 6000: console errors: " + spanned.errors.join("; "));
  const inked = await page.evaluate("(() => { const c = document.getElementById('canvas'); const d = c.getContext('2d').getImageData(110, 0, c.width - 130, c.height - 34).data; let n = 0; for (let i = 0; i < d.length; i += 4) if (d[i] < 200) ++n; return n; })()");
  check(inked > 20000, "limited: the occupancy is not drawn: " + inked);
  // Within the window, a wake-up is there to hover; beyond it, none.
  const doc = JSON.parse(fs.readFileSync(json, "utf8"));
  const box = await page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.left, r.top]; })()");
  const width = await page.evaluate("__view.plotWidth()");
  for (const [k, shown] of [[10, true], [900, false]]) {
    const start = doc.nodes.on2.wake_ts[k], length = doc.nodes.on2.wake_duration[k];
    await page.evaluate(`__view.setWindow(${start - 20}, ${start + 20})`);
    const px = 110 + (start + length / 2 - (start - 20)) / 40 * width;
    const top = await page.evaluate("__view.rowTop('on2')");
    await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: box[0] + px, y: box[1] + top + 9 });
    const tip = await page.evaluate("__view.tip()");
    check(shown ? tip.startsWith("on2\nstart " + start + "\n") : tip === "",
          "limited: hovering wake-up " + k + ": " + JSON.stringify(tip));
  }
  check(page.errors.length === 0, "limited: console errors: " + page.errors.join("; "));
}

// Intervals sorted by start and merged where they overlap or touch.
function mergeIntervals(starts, lengths) {
  const order = starts.map((a, i) => [a, a + lengths[i]]).sort((p, q) => p[0] - q[0]), out = [];
  for (const [a, b] of order) {
    if (out.length && a <= out[out.length - 1][1]) out[out.length - 1][1] = Math.max(out[out.length - 1][1], b);
    else out.push([a, b]);
  }
  return out;
}
function intersectIntervals(x, y) {
  const out = [];
  for (let i = 0, j = 0; i < x.length && j < y.length;) {
    const lo = Math.max(x[i][0], y[j][0]), hi = Math.min(x[i][1], y[j][1]);
    if (hi > lo) out.push([lo, hi]);
    if (x[i][1] < y[j][1]) ++i; else ++j;
  }
  return out;
}
// The share of [a, b) that the merged intervals cover.
function shareOf(intervals, a, b) {
  let sum = 0;
  for (const [lo, hi] of intervals) if (hi > a && lo < b) sum += Math.min(hi, b) - Math.max(lo, a);
  return sum / (b - a);
}

// Reads the bar of each node but the sender column by column, as heights
// in lines from its foot: the awake (the receiver's colour and the
// meeting's beneath it) and the shared (the meeting's), each column ground
// above awake above shared; and returns the mismatches against the share
// of the column's time computed from the document, as lines of the bar
// (the share times its height, rounded, and at least one for any time;
// columns a rounding's width from half a line are not judged), up to
// column `until` of the plot, each tagged with `row`.
async function misdrawn(page, doc, row, until = Infinity) {
  const [t0, t1] = await page.evaluate("__view.window()");
  const w = await page.evaluate("__view.plotWidth()"), left = await page.evaluate("__view.label");
  const bar = await page.evaluate("__view.bar"), lines = bar[1] - bar[0];
  const [ground, awake] = await page.evaluate("__view.palette('awake')"), shared = (await page.evaluate("__view.palette('shared')"))[1];
  const keys = Object.keys(doc.nodes), senderKey = keys.find((k) => doc.nodes[k].is_sender);
  const merged = {};
  for (const k of keys) merged[k] = mergeIntervals(doc.nodes[k].wake_ts, doc.nodes[k].wake_duration);
  const same = (data, at, c) => data[at] === c[0] && data[at + 1] === c[1] && data[at + 2] === c[2];
  const bad = [];
  for (const k of keys.filter((k) => k !== senderKey)) {
    const top = await page.evaluate(`__view.rowTop(${JSON.stringify(k)})`);
    if (top === null) continue;
    const data = await page.evaluate(`Array.from(document.getElementById('canvas').getContext('2d')
      .getImageData(${left}, ${top + bar[0]}, ${w}, ${lines}).data)`);
    const meetings = intersectIntervals(merged[k], merged[senderKey]);
    const meeting = await page.evaluate(`__view.firstMeeting(${JSON.stringify(k)})`);
    const tick = meeting === null ? -99 : (meeting - t0) / (t1 - t0) * w;  // the mark drawn over the bar
    const px = (t1 - t0) / w;
    for (let p = 0; p < Math.min(w, until); ++p) {
      if (Math.abs(p + 0.5 - tick) < 5) continue;
      // From the top: ground, then awake, then shared, each of any height.
      let l = 0;
      const run = (c) => { const from = l; while (l < lines && same(data, 4 * (l * w + p), c)) ++l; return l - from; };
      run(ground);
      const got = { awake: run(awake), shared: run(shared) };
      got.awake += got.shared;
      if (l < lines) { bad.push(`${row}: ${k} pixel ${p}: line ${l} of the bar is ${data.slice(4 * (l * w + p), 4 * (l * w + p) + 3)}`); continue; }
      for (const [what, intervals] of [["awake", merged[k]], ["shared", meetings]]) {
        const truth = shareOf(intervals, t0 + p * px, t0 + (p + 1) * px), exact = truth * lines;
        if (Math.abs(exact - Math.floor(exact) - 0.5) < 1e-3) continue;
        const want = truth <= 0 ? 0 : Math.max(1, Math.round(exact));
        if (got[what] !== want) bad.push(`${row}: ${k} ${what} pixel ${p}: ${got[what]} lines, the document's ${truth.toFixed(4)}: ${want}`);
      }
    }
  }
  return bad;
}

// A faithful picture: every pixel's bar as tall as the share of its time
// awake, and its foot as tall as the share shared, at the whole span
// (wake-ups far below a pixel), zoomed ten and a thousand times, in both
// themes, and at the edge of a budgeted page's detail, which the picture
// marks, in both themes.
async function faithful(browser) {
  const args = ["7", "100000", "10", "4", "6", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"];
  const { json, html } = makePage("faithful", args);
  const doc = JSON.parse(fs.readFileSync(json, "utf8"));
  const page = await openPage(browser);
  await page.open(html);
  const [a, b] = await page.evaluate("__view.span()");
  for (const [row, from, until, theme = "light"] of [["whole span", a, b], ["ten times", a + (b - a) * 0.3, a + (b - a) * 0.4],
                                    ["a thousand times", a + (b - a) * 0.5, a + (b - a) * 0.501],
                                    ["whole span, dark", a, b, "dark"], ["ten times, dark", a + (b - a) * 0.3, a + (b - a) * 0.4, "dark"]]) {
    if ((await page.evaluate("__view.theme()")) !== theme) await page.evaluate("document.getElementById('theme').click()");
    await page.evaluate(`__view.setWindow(${from}, ${until})`);
    const bad = await misdrawn(page, doc, row);
    check(bad.length === 0, bad.length + " pixels misdrawn, " + bad.slice(0, 3).join("; "));
  }
  const limitedPage = makePage("faithful-limited", args, ["--max-wakeups", "20000"]).html;
  await page.open(limitedPage);
  const edge = JSON.parse(await page.evaluate("document.getElementById('meta').textContent")).limited.detailUntil;
  await page.evaluate(`__view.setWindow(${edge - 500}, ${edge + 500})`);
  const at = await page.evaluate("__view.averagedFrom()"), left = await page.evaluate("__view.label");
  check(at !== null && Math.abs(at - left - (await page.evaluate("__view.plotWidth()")) / 2) < 2, "the detail's edge is not marked: " + at);
  for (const theme of ["light", "dark"]) {
    if ((await page.evaluate("__view.theme()")) !== theme) await page.evaluate("document.getElementById('theme').click()");
    const bad = await misdrawn(page, doc, "the detail's edge, " + theme, Math.floor(at - left));
    check(bad.length === 0, bad.length + " pixels misdrawn, " + bad.slice(0, 3).join("; "));
  }
  check(page.errors.length === 0, "faithful: console errors: " + page.errors.join("; "));
}

// WCAG's contrast ratio of two colours, from their relative luminance.
function contrast(x, y) {
  const lum = (rgb) => rgb.map((c) => { c /= 255; return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); })
    .reduce((sum, c, i) => sum + [0.2126, 0.7152, 0.0722][i] * c, 0);
  const [p, q] = [lum(x) + 0.05, lum(y) + 0.05];
  return Math.max(p, q) / Math.min(p, q);
}
// "rgb(r, g, b)" as computed by the browser into [r, g, b].
function parseRgb(text) { return text.match(/\d+/g).slice(0, 3).map(Number); }

// Readable in both themes, by the colours read back from the canvas: a row
// awake a tenth of the time at the whole span a tenth of the bar high, at
// least 3:1 against its ground; zoomed in, each role's hue at least 3:1
// against the ground it is drawn on and against the others it meets (a
// meeting beside a receiver's bar, the sender's bar against a receiver's).
// Luminance is what survives any loss of hue, so these hold under
// tritanopia or protanopia too. The theme follows the system, the T key
// and the button, is kept in the address and restored on reload; the
// focus ring is 3:1 in both.
async function readable(browser) {
  const starts = Array.from({ length: 20000 }, (_, k) => k), node = (sender, shift) =>
    `{"is_sender": ${sender}, "wake_ts": [${starts.map((k) => k + shift).join(",")}], "wake_duration": [${starts.map(() => 0.1).join(",")}]}`;
  const json = path.join(tools.work, "tenth.json"), html = path.join(tools.work, "tenth.html");
  fs.writeFileSync(json, `{"nodes": {"on0": ${node(true, 0)}, "on1": ${node(false, 0)}, "on2": ${node(false, 0.05)}}}`);
  fs.writeFileSync(html, execFileSync(tools.view, ["html", json], { maxBuffer: 1 << 26 }));
  const page = await openPage(browser);
  await page.open(html);
  const left = await page.evaluate("__view.label"), w = await page.evaluate("__view.plotWidth()");
  const bar = await page.evaluate("__view.bar");
  const line = async (y) => page.evaluate(`(() => { const d = document.getElementById('canvas').getContext('2d')
    .getImageData(${left}, ${y}, ${w}, 1).data; return Array.from({ length: ${w} }, (_, p) => [d[4 * p], d[4 * p + 1], d[4 * p + 2]]); })()`);
  const key = (k) => page.send("Input.dispatchKeyEvent", { type: "keyDown", key: k, text: k })
    .then(() => page.send("Input.dispatchKeyEvent", { type: "keyUp", key: k }));
  for (const theme of ["light", "dark"]) {
    if ((await page.evaluate("__view.theme()")) !== theme) {
      await page.evaluate("document.getElementById('view').focus()");
      await key("t");
    }
    check((await page.evaluate("__view.theme()")) === theme, theme + ": the T key did not switch the theme");
    const top = await page.evaluate("__view.rowTop('on1')"), senderTop = await page.evaluate("__view.rowTop('on0')");
    const table = [];  // [row, colour, against, least]
    await page.evaluate("__view.setWindow(-Infinity, Infinity)");
    const ground = (await line(top + 1))[w - 1];  // clear of the first meeting's tick, at 0
    const clear = (p) => p > 6;
    // At the whole span a row awake a tenth of each pixel's time is a tenth
    // of the bar high (1.2 lines: one), at its foot, the rest the ground.
    const foot = await line(top + bar[1] - 1), above = await line(top + bar[1] - 2);
    foot.forEach((c, p) => clear(p) && table.push([`${theme}, whole span, 10% bar, pixel ${p}`, c, ground, 3]));
    check(above.every((c, p) => !clear(p) || JSON.stringify(c) === JSON.stringify(ground)),
          `${theme}, whole span: a row awake a tenth of the time is more than a line high`);
    // Zoomed in, each wake-up 0.1 of a window of 3, on2 half of it with the
    // sender: the meeting against the receiver's bar beside it and the
    // ground, the receiver against the ground and the sender, the sender
    // against its row's ground.
    await page.evaluate("__view.setWindow(100, 103)");
    const [on2, on0] = [await line((await page.evaluate("__view.rowTop('on2')")) + bar[0] + 5), await line(senderTop + bar[0] + 5)];
    const senderGround = (await line(senderTop + 1))[w - 1];
    const [, receiver] = await page.evaluate("__view.palette('awake')"), [, meeting] = await page.evaluate("__view.palette('shared')");
    const [, senderBar] = await page.evaluate("__view.palette('sender')");
    const is = (c, want) => JSON.stringify(c) === JSON.stringify(want);
    const seen = { receiver: 0, meeting: 0, sender: 0 };
    on2.forEach((c, p) => {
      if (is(c, receiver)) { ++seen.receiver; table.push([`${theme}, zoomed, receiver against the ground, pixel ${p}`, c, ground, 3]); }
      if (is(c, meeting)) {
        ++seen.meeting;
        table.push([`${theme}, zoomed, meeting against the ground, pixel ${p}`, c, ground, 3]);
        const beside = on2.slice(Math.max(0, p - 3), p + 4).find((b) => is(b, receiver));
        if (beside) table.push([`${theme}, zoomed, meeting against the receiver beside it, pixel ${p}`, c, beside, 3]);
      }
    });
    on0.forEach((c, p) => {
      if (!is(c, senderBar)) return;
      ++seen.sender;
      table.push([`${theme}, zoomed, sender against its ground, pixel ${p}`, c, senderGround, 3]);
      table.push([`${theme}, zoomed, sender against a receiver, pixel ${p}`, c, receiver, 3]);
    });
    check(seen.receiver > 50 && seen.meeting > 50 && seen.sender > 100, `${theme}, zoomed: pixels of each role ${JSON.stringify(seen)}`);
    for (const [row, colour, against, least] of table) {
      const ratio = contrast(colour, against);
      if (!(ratio >= least)) { check(false, `${row}: ${colour} against ${against} is ${ratio.toFixed(2)}:1, below ${least}:1`); break; }
    }
    // The focus ring against the page's ground.
    await page.evaluate("document.getElementById('view').focus()");
    const [ring, back] = await page.evaluate("[getComputedStyle(document.getElementById('view')).outlineColor, getComputedStyle(document.body).backgroundColor]");
    check(contrast(parseRgb(ring), parseRgb(back)) >= 3, `${theme}: the focus ring ${ring} on ${back}`);
    check(JSON.stringify(parseRgb(back)) === JSON.stringify(ground), `${theme}: the page's ground ${back}, the picture's ${ground}`);
  }
  // Chosen, the theme is in the address and stays on reload; unchosen, it
  // follows the system's.
  check(/(^|&)theme=dark(&|$)/.test(await page.evaluate("location.hash.slice(1)")), "dark: not in the address");
  const loaded = page.loaded;
  await page.send("Page.reload");
  for (let i = 0; i < 600 && (page.loaded === loaded || !(await page.evaluate("window.__timing && window.__timing.firstPicture !== null"))); ++i) {
    await new Promise((r) => setTimeout(r, 50));
  }
  check((await page.evaluate("__view.theme()")) === "dark", "dark: not restored on reload");
  await page.evaluate("document.getElementById('theme').click()");
  check((await page.evaluate("__view.theme() + ' ' + document.getElementById('theme').getAttribute('aria-pressed')")) === "light false",
        "the theme button did not switch to light");
  await page.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-color-scheme", value: "dark" }] });
  await page.send("Page.navigate", { url: "about:blank" });
  await page.open(html.replace(/$/, "#window=0,20000"));
  check((await page.evaluate("__view.theme()")) === "dark", "the page does not follow the system's dark theme");
  await page.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-color-scheme", value: "light" }] });
  for (let waited = 0; waited <= 5000 && (await page.evaluate("__view.theme()")) !== "light"; waited += 50) {
    await new Promise((r) => setTimeout(r, 50));
  }
  check((await page.evaluate("__view.theme()")) === "light", "the page does not follow the system back to light");
  await page.send("Emulation.setEmulatedMedia", { features: [] });

  // The view exported: the SVG is XML, its rects paint each line of the rows
  // as the canvas does, column by column, with the labels and ticks as text;
  // the PNG is the canvas at its pixels with the legend beneath.
  await page.evaluate("__view.setWindow(100, 103)");
  const svg = await page.evaluate("__view.exportSvg()");
  const read = await page.evaluate(`(() => {
    const doc = new DOMParser().parseFromString(${JSON.stringify(svg)}, "image/svg+xml");
    if (doc.getElementsByTagName("parsererror").length) return null;
    const rects = Array.from(doc.querySelectorAll("rect")).map((r) => ["x", "y", "width", "height"].map((a) => Number(r.getAttribute(a))).concat(r.getAttribute("fill")));
    return { rects, texts: Array.from(doc.querySelectorAll("text")).map((t) => t.textContent) };
  })()`);
  check(read !== null, "the SVG export does not parse: " + svg.slice(0, 200));
  if (read) {
    const hex = (c) => "#" + c.map((v) => v.toString(16).padStart(2, "0")).join("");
    for (const k of ["on1", "on2"]) {
      const top = await page.evaluate(`__view.rowTop("${k}")`);
      for (let y = top + bar[0]; y < top + bar[1]; ++y) {
        const want = (await line(y)).map(hex), got = want.map(() => null);
        for (const [x, ry, width, height, fill] of read.rects) {
          if (ry <= y + 0.5 && y + 0.5 < ry + height) for (let p = Math.max(0, x - left); p < Math.min(w, x - left + width); ++p) got[p] = fill;
        }
        const wrong = want.findIndex((c, p) => got[p] !== c);
        check(wrong < 0, `the SVG's ${k} line ${y - top}, pixel ${wrong}: ${got[wrong]}, the canvas ${want[wrong]}`);
      }
    }
    const ticks = await page.evaluate("__view.ticks()");
    check(["on0 (sender)", "on1", "on2", ...ticks].every((t) => read.texts.includes(t)), "the SVG's texts: " + read.texts.join(" "));
  }
  // At each density the canvas is drawn at (the page redraws on the resize
  // that follows an emulated one: waited for, and announced if need be).
  for (const density of [1, 2]) {
    await page.send("Emulation.setDeviceMetricsOverride", { width: 1400, height: 1000, deviceScaleFactor: density, mobile: false });
    for (let waited = 0; waited <= 10000; waited += 100) {
      if (await page.evaluate(`document.getElementById('canvas').width === ${density} * document.getElementById('canvas').getBoundingClientRect().width`)) break;
      await page.evaluate("window.dispatchEvent(new Event('resize')), new Promise((r) => setTimeout(r, 100))");
    }
    const png = await page.evaluate(`__view.exportPng().then((blob) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);
      image.onerror = () => resolve(null);
      const reader = new FileReader();  // a data: address, which the page's policy allows
      reader.onload = () => { image.src = reader.result; };
      reader.readAsDataURL(blob); }))`);
    const expected = await page.evaluate(`(() => { const c = document.getElementById('canvas');
      return [c.width, c.height + Math.round(__view.legendHeight * ${density})]; })()`);
    const css = await page.evaluate("document.getElementById('canvas').getBoundingClientRect().width");
    check(JSON.stringify(png) === JSON.stringify(expected) && expected[0] === density * css,
          `density ${density}: the PNG export is ${png}, not ${expected} (the canvas ${css} CSS pixels wide)`);
  }
  await page.send("Emulation.clearDeviceMetricsOverride");
  check(page.errors.length === 0, "readable: console errors: " + page.errors.join("; "));
}

// A trace viewer's interactions on the small document: gestures zoom in
// proportion and pan sideways, keys and the overview (a row each), the cursor's time,
// two markers and the time between them, and a Shift+drag selection whose
// figures are the document's over it.
async function interactions(browser) {
  const { json, html } = makePage("gestures",
    ["7", "1000", "10", "4", "5", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"]);
  const doc = JSON.parse(fs.readFileSync(json, "utf8"));
  const page = await openPage(browser);
  await page.open(html);
  const box = await page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.left, r.top]; })()");
  const left = await page.evaluate("__view.label"), w = await page.evaluate("__view.plotWidth()");
  const mouse = (type, x, extra = {}) => page.send("Input.dispatchMouseEvent", { type, x: box[0] + x, y: box[1] + 60, ...extra });
  const key = (k) => page.send("Input.dispatchKeyEvent", { type: "keyDown", key: k, text: k.length === 1 ? k : undefined })
    .then(() => page.send("Input.dispatchKeyEvent", { type: "keyUp", key: k }));
  await page.evaluate("__view.setWindow(200, 600); document.getElementById('view').focus()");
  const mid = left + w / 2;  // the pointer at the window's middle, time 400
  const gestures = [
    ["a pinch of 10", () => mouse("mouseWheel", mid, { deltaX: 0, deltaY: -10, modifiers: 2 }), 400 / Math.exp(0.1), 0],
    ["a sideways swipe", () => mouse("mouseWheel", mid, { deltaX: 100, deltaY: 0 }), 400, 400 * 100 / w],
    ["W", () => mouse("mouseMoved", mid).then(() => key("w")), 400 / 1.25, 0],
    ["S", () => mouse("mouseMoved", mid).then(() => key("s")), 400 * 1.25, 0],
    ["D", () => key("d"), 400, 40],
    ["A", () => key("a"), 400, -40],
    ["a click on the overview at 3/4 of the span", async () => {
      const o = await page.evaluate("(() => { const r = document.getElementById('overview').getBoundingClientRect(); return [r.left, r.top]; })()");
      const at = { x: o[0] + left + 0.75 * w, y: o[1] + 10, button: "left", clickCount: 1 };
      await page.send("Input.dispatchMouseEvent", { type: "mousePressed", ...at });
      await page.send("Input.dispatchMouseEvent", { type: "mouseReleased", ...at });
    }, 400, 350, 1000 / w],  // to the pixel clicked
  ];
  for (const [row, act, width, shift, slack = 4e-4] of gestures) {
    await page.evaluate("__view.setWindow(200, 600)");
    await act();
    const [a, b] = await page.evaluate("__view.window()");
    check(Math.abs(b - a - width) < 1e-6 * width && Math.abs((a + b) / 2 - 400 - shift) < slack,
          `${row}: the window is ${a}..${b}, not ${width} wide about ${400 + shift}`);
  }
  await page.evaluate("document.getElementById('view').focus()");
  // The buttons and keys save the view as a PNG or an SVG file, a row each:
  // the file's name and its first bytes.
  await page.evaluate(`(() => {
    const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => { window.__made = blob; return make(blob); };
    HTMLAnchorElement.prototype.click = function () {
      window.__made.arrayBuffer().then((b) => { window.__saved = [this.download, Array.from(new Uint8Array(b).slice(0, 5))]; });
    };
  })()`);
  const saves = [
    ["the PNG button", () => page.evaluate("document.getElementById('png').click()"), /\.png$/, [137, 80, 78, 71, 13]],
    ["P", () => key("p"), /\.png$/, [137, 80, 78, 71, 13]],
    ["the SVG button", () => page.evaluate("document.getElementById('svg').click()"), /\.svg$/, Array.from(Buffer.from("<?xml"))],
    ["V", () => key("v"), /\.svg$/, Array.from(Buffer.from("<?xml"))],
  ];
  for (const [row, act, name, bytes] of saves) {
    await page.evaluate("window.__saved = null; document.getElementById('view').focus()");
    await act();
    let saved = null;
    for (let waited = 0; waited <= 5000 && !(saved = await page.evaluate("window.__saved")); waited += 50) await new Promise((r) => setTimeout(r, 50));
    check(saved && name.test(saved[0]) && JSON.stringify(saved[1]) === JSON.stringify(bytes), row + " saves " + JSON.stringify(saved));
  }
  await page.evaluate("document.getElementById('view').focus()");
  await key("?");
  check(!(await page.evaluate("document.getElementById('keys').hidden")), "?: the keys are not shown");
  await key("?");
  check(await page.evaluate("document.getElementById('keys').hidden"), "? again: the keys are still shown");
  await page.evaluate("__view.setWindow(200, 600)");
  await mouse("mouseMoved", left + w / 4);
  const cursor = await page.evaluate("[__view.cursor(), document.getElementById('cursor-time').textContent]");
  // To the pixel's place: within half a pixel, no digit finer than it.
  const pixel = 400 / w, decimals = (cursor[1].split(".")[1] || "").length;
  check(Math.abs(cursor[0] - 300) < 1 && Math.abs(Number(cursor[1]) - cursor[0]) <= pixel / 2 && decimals <= Math.max(0, -Math.floor(Math.log10(pixel))),
        "the cursor's time, to a pixel of " + pixel + ": " + cursor);
  await key("m");
  await mouse("mouseMoved", left + w / 2);
  await key("m");
  const apart = await page.evaluate("document.getElementById('apart').textContent");
  check(/markers 100(\.\d+)? apart/.test(apart) || / 99\.\d+ apart/.test(apart), "two markers: " + JSON.stringify(apart));
  // Shift+drag from a quarter to three quarters of the window: 300 to 500.
  await mouse("mousePressed", left + w / 4, { button: "left", clickCount: 1, modifiers: 8 });
  await mouse("mouseMoved", left + 3 * w / 4, { button: "left", modifiers: 8 });
  await mouse("mouseReleased", left + 3 * w / 4, { button: "left", clickCount: 1, modifiers: 8 });
  const [sa, sb] = await page.evaluate("__view.selection()");
  check(Math.abs(sa - 300) < 1 && Math.abs(sb - 500) < 1 && JSON.stringify(await page.evaluate("__view.window()")) === "[200,600]",
        `the selection is ${sa}..${sb} and did not pan`);
  const cells = await page.evaluate("Array.from(document.querySelectorAll('#selection-figures tbody tr')).map((tr) => Array.from(tr.children).map((td) => td.textContent))");
  const awake = {};
  for (const [k, n] of Object.entries(doc.nodes)) awake[k] = shareOf(mergeIntervals(n.wake_ts, n.wake_duration), sa, sb) * (sb - sa);
  check(cells.length === 5 && cells.every((c) => Math.abs(Number(c[1]) - awake[c[0]]) < 1e-6 * (sb - sa)),
        "the selection's awake time per node: " + JSON.stringify(cells.map((c) => c.slice(0, 2))) + " against " + JSON.stringify(awake));
  check(page.errors.length === 0, "interactions: console errors: " + page.errors.join("; "));
}

// Faults of odd documents, a row each: a large negative whole-number step
// (a zigzag varint above 2^53), no nodes at all, a long wake-up over a
// hundred short ones, hovered where only it lies, a key of XML's own
// characters, whole in the exported SVG, one of control characters, which
// the SVG carries as XML may, and a long key, whose label is
// shortened but whose hover gives it whole.
async function faults(browser) {
  const node = (sender, starts, lengths) =>
    `{"is_sender": ${sender}, "wake_ts": [${starts.join(", ")}], "wake_duration": [${lengths.join(", ")}]}`;
  const shorts = Array.from({ length: 100 }, (_, k) => 10 + 2 * k);
  const rows = [
    ["a large negative step", `{"nodes": {"on0": ${node(true, ["-6000000000000000", 0], [1, 1])}, "on1": ${node(false, [-3], [1])}}}`,
      async (page) => JSON.stringify(await page.evaluate("__view.span()")) === "[-6000000000000000,1]"],
    ["no nodes", `{"nodes": {}}`,
      async (page) => (await page.evaluate("document.getElementById('note').textContent")).includes("no nodes") &&
        (await page.evaluate("window.__timing.firstPicture")) !== null],
    ["a long wake-up over short ones", `{"nodes": {"on0": ${node(true, [0, ...shorts], [1000, ...shorts.map(() => 1)])}}}`,
      async (page) => {
        await page.evaluate("__view.setWindow(500, 520)");
        const box = await page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.left, r.top]; })()");
        const x = (await page.evaluate("__view.label")) + (await page.evaluate("__view.plotWidth()")) / 2;
        const top = await page.evaluate("__view.rowTop('on0')");
        await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: box[0] + x, y: box[1] + top + 9 });
        return (await page.evaluate("__view.tip()")).startsWith("on0 (sender)\nstart 0\nlength 1000\nend 1000");
      }],
    ["a key of XML's own characters, exported", `{"nodes": {"on0": ${node(true, [0], [1])}, "a<b&\\"c'd]]>": ${node(false, [0], [1])}}}`,
      async (page) => page.evaluate(`(() => {
        const doc = new DOMParser().parseFromString(__view.exportSvg(), "image/svg+xml");
        return !doc.querySelector("parsererror") && Array.from(doc.querySelectorAll("text")).some((t) => t.textContent === "a<b&\\"c'd]]>");
      })()`)],
    // Control characters as scenario-view plot writes them, a "?" each
    // (but the tab); DEL and U+FFFF too.
    ["a key of control characters, exported", `{"nodes": {"on0": ${node(true, [0], [1])}, "c\\u0001t\\u001b[1m\\tl\\n\\u007f\\uffff": ${node(false, [0], [1])}}}`,
      async (page) => page.evaluate(`(() => {
        const doc = new DOMParser().parseFromString(__view.exportSvg(), "image/svg+xml");
        return !doc.querySelector("parsererror") && Array.from(doc.querySelectorAll("text")).some((t) => t.textContent === "c?t?[1m\\tl???");
      })()`)],
    ["a long key, hovered", `{"nodes": {"on0": ${node(true, [0], [1])}, "${"k".repeat(60)}-02": ${node(false, [0], [1])}}}`,
      async (page) => {
        const box = await page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.left, r.top]; })()");
        const top = await page.evaluate(`__view.rowTop("${"k".repeat(60)}-02")`);
        await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: box[0] + 20, y: box[1] + top + 9 });
        return (await page.evaluate("__view.tip()")) === "k".repeat(60) + "-02";
      }],
  ];
  const page = await openPage(browser);
  for (const [row, text, ok] of rows) {
    const json = path.join(tools.work, "fault.json"), html = path.join(tools.work, "fault.html");
    fs.writeFileSync(json, text);
    fs.writeFileSync(html, execFileSync(tools.view, ["html", json]));
    page.errors.length = 0;
    await page.open(html);
    check(await ok(page), row + ": the page is wrong");
    check(page.errors.length === 0, row + ": console errors: " + page.errors.join("; "));
  }
}

// Rows that stay navigable: 10,000 nodes of one period each, drawn a view
// at a time with the axis and the sender pinned while the rows scroll;
// the filter by key pattern and by figure, each a row of a table; the
// table's row click brings the node and its first meeting into view.
async function navigable(browser) {
  const { json, html } = makePage("rows",
    ["7", "10", "10", "4", "10000", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"]);
  const stats = JSON.parse(execFileSync(tools.view, ["stats", "--format", "json", json], { maxBuffer: 1 << 30 }).toString()).files[0].nodes;
  const page = await openPage(browser);
  await page.open(html);
  const fits = await page.evaluate("document.getElementById('canvas').height <= window.innerHeight");
  check((await page.evaluate("__view.rows()")).length === 10000 && fits, "rows: not 10,000 drawn a view at a time");
  await page.evaluate("document.getElementById('view').scrollTop = 1e9");
  // The scroll redraws in a frame that a loaded machine may delay: wait for
  // the last row (up to 10 s) rather than a fixed time.
  for (let waited = 0; waited <= 10000; waited += 50) {
    await page.evaluate("new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50)))");
    if (await page.evaluate("__view.rowTop('on9999') !== null")) break;
  }
  const ends = await page.evaluate("[__view.rowTop('on0'), __view.rowTop('on9999'), __view.rowTop('on1'), __view.ticks().length]");
  check(ends[0] === 48 && ends[1] !== null && ends[2] === null && ends[3] >= 2,
        "rows: scrolled to the end, the sender, the last row, the first, the ticks: " + ends);
  const others = stats.filter((n) => !n.sender);
  const filters = [
    ["key on99*", "on99*", "all", 0, others.filter((n) => n.node.startsWith("on99"))],
    ["key part 123", "123", "all", 0, others.filter((n) => n.node.includes("123"))],
    ["no meeting", "", "none", 0, others.filter((n) => n.first_meeting === null)],
    ["first meeting later than 4", "", "later", 4, others.filter((n) => n.first_meeting !== null && n.first_meeting > 4)],
  ];
  for (const [row, pattern, which, later, want] of filters) {
    const got = await page.evaluate(`(() => { const set = (id, v) => { const e = document.getElementById(id); e.value = v; e.dispatchEvent(new Event("input")); };
      set("later", ${later}); set("which", "${which}"); set("filter", ${JSON.stringify(pattern)});
      return [__view.shownRows(), __view.tableRows().length]; })()`);
    check(want.length > 0 && JSON.stringify(got[0]) === JSON.stringify(want.map((n) => n.node)) && got[1] === want.length + 1,
          `filter ${row}: ${got[0].length} rows, ${got[1]} in the table, not ${want.length}`);
  }
  const target = others.filter((n) => n.first_meeting !== null && n.node.startsWith("on99")).pop();
  await page.evaluate(`(() => { const e = document.getElementById("filter"); e.value = "on99*"; e.dispatchEvent(new Event("input")); })()`);
  // The table draws the rows in view: scroll its box to the target's.
  await page.evaluate(`new Promise((r) => { const box = document.getElementById("table-box");
    box.scrollTop = __view.tableRows().indexOf("${target.node}") * document.querySelector("#figures tbody tr").offsetHeight;
    requestAnimationFrame(() => setTimeout(r, 0)); })`);
  await page.evaluate(`Array.from(document.querySelectorAll("#figures tbody tr")).find((tr) => tr.children[0].textContent === "${target.node}").click()`);
  const [t0, t1] = await page.evaluate("__view.window()"), [a, b] = await page.evaluate("__view.span()");
  check(t0 <= target.first_meeting && target.first_meeting <= t1 && t1 - t0 < (b - a) / 2 &&
        (await page.evaluate(`__view.rowTop("${target.node}")`)) !== null,
        `the row click on ${target.node}: the window ${t0}..${t1}, its first meeting ${target.first_meeting}`);
  // The window, the filter and the table's sort (first_meeting, down) are
  // in the page's address, restored on reload.
  const sortBy = `(() => { const th = Array.from(document.querySelectorAll("#figures th")).find((h) => h.textContent === "first_meeting"); th.click(); th.click(); })()`;
  await page.evaluate(sortBy);
  check(/(^|&)sort=first_meeting%2Cdown(&|$)/.test(await page.evaluate("location.hash.slice(1)")), "rows: the sort is not in the address");
  const sortState = `[Array.from(document.querySelectorAll("#figures th")).map((h) => h.getAttribute("aria-sort")).join(" "),
    __view.tableRows().join(" ")]`;
  const sortBefore = await page.evaluate(sortState);
  const before = await page.evaluate("[__view.window(), __view.shownRows()]");
  const loaded = page.loaded;
  await page.send("Page.reload");
  for (let i = 0; i < 600 && (page.loaded === loaded || !(await page.evaluate("window.__timing && window.__timing.firstPicture !== null"))); ++i) {
    await new Promise((r) => setTimeout(r, 50));
  }
  const after = await page.evaluate("[__view.window(), __view.shownRows()]");
  check(JSON.stringify(after) === JSON.stringify(before), "rows: the reload shows " + JSON.stringify(after).slice(0, 80));
  const sortAfter = await page.evaluate(sortState);
  check(sortBefore[0].includes("descending") && JSON.stringify(sortAfter) === JSON.stringify(sortBefore),
        "rows: the reload's sort " + JSON.stringify(sortAfter).slice(0, 120));
  check(page.errors.length === 0, "rows: console errors: " + page.errors.join("; "));
}

// Addresses a link may carry, hostile ones among them: a selection past
// the span's ends is clamped to it (its figures the whole span's), one
// wholly outside it dropped, a filter of 200,000 characters kept; and an
// open page shows a changed address as a page loaded with it does.
async function addressed(browser) {
  const { json, html } = makePage("addresses",
    ["7", "1000", "10", "4", "5", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"]);
  const doc = JSON.parse(fs.readFileSync(json, "utf8")), keys = Object.keys(doc.nodes);
  const page = await openPage(browser);
  const load = async (hash) => {
    await page.send("Page.navigate", { url: "about:blank" });
    await page.open(html + hash);
  };
  const view = `(() => ({ window: __view.window(), selection: __view.selection(), rows: __view.shownRows(), theme: __view.theme(),
    fields: ["filter", "which", "later"].map((id) => document.getElementById(id).value),
    sort: Array.from(document.querySelectorAll("#figures th")).map((h) => h.getAttribute("aria-sort")).join(" "),
    table: document.querySelectorAll("#figures tbody tr").length, selected: document.getElementById("selected").textContent,
    address: location.hash }))()`;

  await load("#selection=-1e308,1e308");
  const [a, b] = await page.evaluate("__view.span()");
  const head = await page.evaluate("(document.querySelector('#selected p') || {}).textContent");
  check(JSON.stringify(await page.evaluate("__view.selection()")) === JSON.stringify([a, b]) && head.includes(" (" + (b - a) + " long)"),
        `a selection of -1e308..1e308: ${await page.evaluate("__view.selection()")}, ${head}, not the span ${a}..${b}`);
  const cycles = await page.evaluate("__view.selectionRows().map((r) => [r.node, Number(r.duty_cycle)])");
  check(cycles.length === keys.length && cycles.every(([k, v]) => {
    // Over the part from 0 to the node's last end, as the table's.
    const merged = mergeIntervals(doc.nodes[k].wake_ts, doc.nodes[k].wake_duration);
    const want = shareOf(merged, Math.max(a, 0), Math.min(b, merged[merged.length - 1][1]));
    return want > 0 && Math.abs(v - want) < 1e-9;
  }), "a selection of -1e308..1e308: duty cycles " + JSON.stringify(cycles));
  await load("#selection=" + (b + 1) + ",1e300");
  check((await page.evaluate("__view.selection()")) === null && (await page.evaluate("document.getElementById('selected').textContent")) === "",
        "a selection beyond the span is shown: " + (await page.evaluate("__view.selection()")));
  const long = "*".repeat(199999) + "1";
  await load("#filter=" + long);
  check(JSON.stringify(await page.evaluate("__view.shownRows()")) === JSON.stringify(keys.filter((k) => /1$/.test(k) && !doc.nodes[k].is_sender)) &&
        (await page.evaluate("document.getElementById('filter').value")) === long, "a filter of 200,000 characters from the address");
  check(page.errors.length === 0, "addresses: console errors: " + page.errors.join("; "));

  // Each address, loaded, then reached by a change of an open page's.
  const addresses = ["#window=100,200&selection=150,160&filter=on%3F&sort=node,down&theme=dark",
                     "#selection=-1e308,1e308&which=none&sort=awake,up",
                     "#window=50,60&filter=*1&which=later&later=3&theme=light",
                     "#filter=" + long + "&selection=" + (b + 1) + ",1e300",
                     "#", "#theme=dark&window=300,301"];
  const loaded = [];
  for (const hash of addresses) {
    await load(hash);
    loaded.push(await page.evaluate(view));
  }
  await load("#sort=node,up&filter=on2&selection=1,2&window=3,4");
  for (const [i, hash] of addresses.entries()) {
    await page.evaluate(`new Promise((r) => { addEventListener("hashchange", () => setTimeout(r, 0), { once: true });
      setTimeout(r, 5000); location.hash = ${JSON.stringify(hash)}; })`);
    const shown = await page.evaluate(view);
    check(JSON.stringify(shown) === JSON.stringify(loaded[i]),
          `the address changed to ${hash.slice(0, 80)}: ${JSON.stringify(shown).slice(0, 300)}, loaded ${JSON.stringify(loaded[i]).slice(0, 300)}`);
  }
  check(page.errors.length === 0, "addresses changed: console errors: " + page.errors.join("; "));
}

// The time axis at any magnitude: wake-ups an ulp apart at 1e20 (whose
// ticks a step below the doubles' spacing once stalled the page), at the
// ends of the doubles; windows zoomed below an ulp; the axis's ticks for
// ranges of every kind, few, in order, within them, labels told apart.
async function extremes(browser) {
  const page = await openPage(browser);
  const ticksOk = (ticks, a, b) => ticks.length >= 1 && ticks.length <= 18 &&
    ticks.every((t, i) => isFinite(t) && t >= a && t <= b && (i === 0 || ticks[i - 1] < t));
  for (const [name, starts] of [["ulp", [1e20, 1.0000000000000002e20]], ["ends", [-1e308, 1e308]]]) {
    const json = path.join(tools.work, name + ".json"), html = path.join(tools.work, name + ".html");
    const node = `{"is_sender": %s, "wake_ts": [${starts.join(", ")}], "wake_duration": [0, 0]}`;
    fs.writeFileSync(json, `{"nodes": {"on0": ${node.replace("%s", "true")}, "on1": ${node.replace("%s", "false")}}}`);
    fs.writeFileSync(html, execFileSync(tools.view, ["html", json]));
    await page.open(html);
    check(await page.evaluate("window.__timing.firstPicture !== null"), name + ": no picture");
    for (const [a, b] of [[-Infinity, Infinity], [starts[0], starts[0]], [starts[1], starts[1]]]) {
      await page.evaluate(`__view.setWindow(${a}, ${b})`);
      const [t0, t1] = await page.evaluate("__view.window()");
      const labels = await page.evaluate("__view.ticks()");
      check(t1 > t0 && isFinite(t0) && isFinite(t1), `${name}: the window ${a}..${b} is ${t0}..${t1}`);
      check(labels.length >= 2 && labels.length <= 18 && new Set(labels).size === labels.length,
            `${name}: the window ${a}..${b}: labels ${JSON.stringify(labels)}`);
    }
    check(page.errors.length === 0, name + ": console errors: " + page.errors.join("; "));
  }
  const MAX = Number.MAX_VALUE, LEAST = Number.MIN_VALUE;
  for (const [a, b] of [[1, 1 + Number.EPSILON], [1e20, 1e20 + 16384], [1e300, 1e300 * (1 + Number.EPSILON)],
                        [-MAX, MAX], [MAX / 2, MAX], [0, LEAST], [LEAST, 7 * LEAST], [-1e-300, 1e-300], [0, 46]]) {
    const ticks = await page.evaluate(`__view.axisTicks(${a}, ${b}, 8)`);
    const labels = await page.evaluate(`__view.tickLabels(${JSON.stringify(ticks)})`);
    check(ticksOk(ticks, a, b) && ticks.length >= 2, `axis ${a}..${b}: ticks ${JSON.stringify(ticks)}`);
    check(new Set(labels).size === labels.length, `axis ${a}..${b}: labels ${JSON.stringify(labels)}`);
  }
  const round = await page.evaluate("__view.axisTicks(0, 46, 8)");
  check(JSON.stringify(round) === "[0,10,20,30,40]", "axis 0..46: " + JSON.stringify(round));
}

// The table at 2,000 rows: only the rows in view (and a margin) in the
// document, each at its place in the full table's height, the last reached
// by scrolling; the timeline's rows in the table's sorted order; the filter
// by key in either case and by figure, each a row of a table; the sticky
// header takes every click on it, a row scrolled beneath it none; an
// 800-pixel window is not widened by the table; the first picture is
// marked after the frame drawn.
async function tableAtScale(browser) {
  const { json, html } = makePage("table",
    ["7", "10", "10", "4", "2000", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"]);
  const stats = JSON.parse(execFileSync(tools.view, ["stats", "--format", "json", json], { maxBuffer: 1 << 30 }).toString()).files[0].nodes;
  const page = await openPage(browser);
  await page.open(html);
  const timing = await page.evaluate("[window.__timing.phases.drawn, window.__timing.firstPicture]");
  check(timing[0] > 0 && timing[1] > timing[0], "table: the first picture marked before it was drawn: " + timing);
  const frame = "new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))";
  // The rows drawn: [first index, keys, each row's top less the body's
  // top, row height, the body's height, the box's height].
  const drawn = `(() => { const body = document.querySelector("#figures tbody"), rows = Array.from(body.querySelectorAll("tr:not(.gap)"));
    const top = body.getBoundingClientRect().top, h = rows[0].getBoundingClientRect().height;
    return [__view.tableRows().indexOf(rows[0].children[0].textContent), rows.map((tr) => tr.children[0].textContent),
            rows.map((tr) => tr.getBoundingClientRect().top - top), h, body.getBoundingClientRect().height,
            document.getElementById("table-box").clientHeight]; })()`;
  const place = async (row, scroll) => {
    await page.evaluate(`document.getElementById("table-box").scrollTop = ${scroll}`);
    await page.evaluate(frame);
    const [from, keys, tops, h, height, box] = await page.evaluate(drawn);
    const all = await page.evaluate("__view.tableRows()");
    check(keys.length <= box / h + 2 * 40 + 2 && keys.length >= Math.min(all.length, box / h),
          `table ${row}: ${keys.length} rows drawn of ${all.length}, the box ${box} px high`);
    check(JSON.stringify(keys) === JSON.stringify(all.slice(from, from + keys.length)) &&
          tops.every((t, i) => Math.abs(t - (from + i) * h) < 1.5) && Math.abs(height - all.length * h) < 2,
          `table ${row}: rows ${from}.. drawn at ${tops.slice(0, 3)}, the body ${height} px for ${all.length} of ${h} px`);
    return [from, keys];
  };
  const order = stats.map((n) => n.node);
  check(JSON.stringify(await page.evaluate("__view.tableRows()")) === JSON.stringify(order), "table: not the figures' order");
  await place("at the top", 0);
  await place("in the middle", 20000);
  const [, last] = await place("at the end", 1e9);
  check(last[last.length - 1] === order[order.length - 1], "table: scrolled to the end, the last row " + last.slice(-1));

  // Sorted by duty cycle, down: the table and, the sender pinned, the
  // timeline in its order, ties in the document's.
  const byDuty = stats.map((n, i) => [n, i]).sort(([x, i], [y, j]) =>
    (x.duty_cycle === y.duty_cycle ? i - j : y.duty_cycle - x.duty_cycle)).map(([n]) => n);
  await page.evaluate(`(() => { const th = Array.from(document.querySelectorAll("#figures th")).find((h) => h.textContent === "duty_cycle"); th.click(); th.click(); })()`);
  const sorted = await page.evaluate("[__view.tableRows(), __view.shownRows(), __view.rowTop(__view.shownRows()[0]), __view.rowTop(__view.shownRows()[1])]");
  check(JSON.stringify(sorted[0]) === JSON.stringify(byDuty.map((n) => n.node)) &&
        JSON.stringify(sorted[1]) === JSON.stringify(byDuty.filter((n) => !n.sender).map((n) => n.node)) &&
        sorted[2] === 48 + 18 && sorted[3] === 48 + 36, "table: sorted by duty cycle down, the timeline's rows " +
        JSON.stringify(sorted[1].slice(0, 5)) + " at " + sorted.slice(2));
  await place("sorted, at the top", 0);

  // The filter, the sort kept: [row, pattern, choice, figure, nodes kept].
  const others = byDuty.filter((n) => !n.sender), senderKey = stats.find((n) => n.sender).node;
  const mid = others.map((n) => n.duty_cycle).sort((x, y) => x - y)[others.length >> 1];
  const filters = [
    ["key ON1 in capitals", "ON1", "all", 0, others.filter((n) => n.node.includes("on1"))],
    ["key On?9*", "On?9*", "all", 0, others.filter((n) => /^on.9/.test(n.node))],
    ["every row", "", "all", 0, others],
    ["duty cycle above the median", "", "duty", mid, others.filter((n) => n.duty_cycle > mid)],
    ["ON2* first meeting after 3", "ON2*", "later", 3, others.filter((n) => n.node.startsWith("on2") && n.first_meeting !== null && n.first_meeting > 3)],
    ["no meeting", "", "none", 0, others.filter((n) => n.first_meeting === null)],
  ];
  for (const [row, pattern, which, x, want] of filters) {
    const got = await page.evaluate(`(() => { const set = (id, v) => { const e = document.getElementById(id); e.value = v; e.dispatchEvent(new Event("input")); };
      set("later", ${x}); set("which", "${which}"); set("filter", ${JSON.stringify(pattern)});
      return [__view.shownRows(), __view.tableRows().filter((k) => k !== "${senderKey}"), document.getElementById("later").hidden]; })()`);
    const keys = JSON.stringify(want.map((n) => n.node));
    check(want.length > 0 && JSON.stringify(got[0]) === keys && JSON.stringify(got[1]) === keys && got[2] === (which === "all" || which === "none"),
          `table: filter ${row}: ${got[0].length} rows, ${got[1].length} in the table, not ${want.length}; its figure's field hidden ${got[2]}`);
    await place("filter " + row, 0);
  }
  const names = await page.evaluate(`Array.from(document.querySelectorAll("#which option")).map((o) => o.textContent).join(", ")`);
  check(names === "every row, no meeting, first meeting after, duty cycle above", "table: the choices " + names);

  // A row half under the sticky header: every point of the header is the
  // header's, the point below it a row's.
  await page.evaluate(`(() => { const e = document.getElementById("filter"); e.value = ""; e.dispatchEvent(new Event("input")); })()`);
  await page.evaluate(`document.getElementById("table-box").scrollIntoView(), document.getElementById("table-box").scrollTop = 200.5`);
  await page.evaluate(frame);
  const missed = await page.evaluate(`(() => { const missed = [];
    for (const th of document.querySelectorAll("#figures th")) {
      const r = th.getBoundingClientRect();
      for (let y = Math.ceil(r.top); y < r.bottom; ++y) for (const x of [r.left + 1, (r.left + r.right) / 2, r.right - 1]) {
        const e = document.elementFromPoint(x, y);
        if (!e || !e.closest("thead")) missed.push(th.textContent + "@" + Math.round(x) + "," + y + ":" + (e ? e.tagName : "none"));
      }
      const below = document.elementFromPoint((r.left + r.right) / 2, Math.ceil(r.bottom) + 1);
      if (!below || !below.closest("tbody tr:not(.gap)")) missed.push(th.textContent + " below:" + (below ? below.tagName : "none"));
    }
    return missed; })()`);
  check(missed.length === 0, "table: the header's points taken by rows beneath it: " + missed.slice(0, 6).join(" "));

  // A window made taller draws the rows its box now shows, unscrolled.
  await page.evaluate(`document.getElementById("table-box").scrollTop = 0`);
  await page.evaluate(frame);
  await page.send("Emulation.setDeviceMetricsOverride", { width: 1400, height: 3000, deviceScaleFactor: 1, mobile: false });
  await page.evaluate("window.dispatchEvent(new Event('resize'))");
  await page.evaluate(frame);
  const [, tall, , tallRow, , tallBox] = await page.evaluate(drawn);
  check(tall.length >= tallBox / tallRow, `table: in a taller window ${tall.length} rows drawn, the box ${tallBox} px high`);

  // A narrow window: the page as wide as it.
  await page.send("Emulation.setDeviceMetricsOverride", { width: 800, height: 900, deviceScaleFactor: 1, mobile: false });
  await page.evaluate("window.dispatchEvent(new Event('resize'))");
  await page.evaluate(frame);
  const widths = await page.evaluate("[document.documentElement.scrollWidth, window.innerWidth, document.getElementById('table-box').scrollWidth]");
  check(widths[0] <= widths[1] && widths[2] > widths[1] / 2, "table: at 800 px the page is " + widths);
  const shot = await page.send("Page.captureScreenshot", { format: "png" });
  fs.writeFileSync(path.join(process.env.HTML_TEST_SHOTS || tools.work, "html_test_narrow.png"), Buffer.from(shot.data, "base64"));
  await page.send("Emulation.clearDeviceMetricsOverride");
  check(page.errors.length === 0, "table: console errors: " + page.errors.join("; "));
}

// The large document of 100 nodes x 100,000 wake-ups and its page; with
// `nodes`, that many nodes x 1,000 periods instead.
function makeLargePage(nodes) {
  if (nodes) {
    return makePage("nodes", ["7", "10000", "10", "4", String(nodes), "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"]);
  }
  return makePage("large",
    ["7", "1000000", "10", "4", "100", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"]);
}

// Opens `html` in a page of its own, then makes 12 Ctrl+wheel steps, each
// with an arrow-key pan, and 12 scroll steps of the rows. Returns the page and its own timing (window.__timing): the
// first full picture (ms from navigation), the phases before it, and the
// duration of each redraw.
async function zoomAndPan(browser, html) {
  const page = await openPage(browser);
  await page.open(html);
  const first = await page.evaluate("window.__timing.firstPicture");
  const phases = await page.evaluate("window.__timing.phases");
  const box = await page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.left, r.top]; })()");
  await page.evaluate("document.getElementById('view').focus()");
  for (let i = 0; i < 12; ++i) {
    await page.send("Input.dispatchMouseEvent", { type: "mouseWheel", x: box[0] + 400, y: box[1] + 60, deltaX: 0, deltaY: i < 8 ? -100 : 100, modifiers: 2 });
    await page.send("Input.dispatchKeyEvent", { type: "keyDown", key: "ArrowRight", code: "ArrowRight", windowsVirtualKeyCode: 39 });
    await page.send("Input.dispatchKeyEvent", { type: "keyUp", key: "ArrowRight", code: "ArrowRight", windowsVirtualKeyCode: 39 });
  }
  for (let i = 0; i < 12; ++i) {  // and 12 scroll steps of the rows, each drawn
    await page.evaluate("document.getElementById('view').scrollTop += 180");
    await page.evaluate("new Promise((r) => requestAnimationFrame(() => r()))");
  }
  const redraws = await page.evaluate("window.__timing.redraws");
  return { page, first, phases, redraws };
}

async function large(browser) {
  const { json, html } = makeLargePage();
  const text = fs.statSync(json).size, size = fs.statSync(html).size;
  check(size * 10 <= text, "the page is " + size + " bytes, above a tenth of the text's " + text);
  const { page, first, redraws } = await zoomAndPan(browser, html);
  check(page.errors.length === 0, "large: console errors: " + page.errors.join("; "));
  check(typeof first === "number" && first > 0, "large: no first picture: " + first);
  check(redraws.length >= 24, "large: " + redraws.length + " redraws of 12 wheel steps and 12 pans");
}

// One meaning per word: a selection of the whole span gives each row the
// figures the table gives it (awake, duty cycle, meetings as wake-ups that
// overlap one, first meeting; the time in meetings as the time shared with
// the sender where any shared stretch is a meeting), on a document of
// overlapping wake-ups, with and without --min-overlap.
async function agreeing(browser) {
  const args = ["7", "20000", "10", "4", "6", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"];
  for (const [row, pageArgs] of [["any overlap", []], ["--min-overlap 2", ["--min-overlap", "2"]]]) {
    const { html } = makePage("agreeing", args, pageArgs);
    const page = await openPage(browser);
    await page.open(html);
    const [a, b] = await page.evaluate("__view.span()");
    await page.evaluate(`location.hash = "selection=${a},${b}"`);
    for (let i = 0; i < 100 && !(await page.evaluate("!!document.getElementById('selection-figures')")); ++i) await new Promise((r) => setTimeout(r, 50));
    const cells = await page.evaluate("__view.selectionRows()");  // every row, drawn or not
    const table = JSON.parse(await page.evaluate("document.getElementById('figures-data').textContent")).files[0].nodes;
    const bad = [];
    for (const figures of table) {
      const got = cells.find((c) => c.node === figures.node);
      if (!got) { bad.push(figures.node + " missing"); continue; }
      const pairs = [["awake", "awake"], ["duty_cycle", "duty_cycle"], ["meetings", "meetings"], ["first_meeting", "first_meeting"]];
      if (pageArgs.length === 0) pairs.push(["in_meetings", "shared_with_sender"]);
      for (const [mine, theirs] of pairs) {
        const want = figures[theirs], have = got[mine] === "-" ? null : Number(got[mine]);
        if (figures.sender && (theirs === "meetings" || theirs === "first_meeting" || theirs === "shared_with_sender")) continue;
        if (want === null ? have !== null : !(Math.abs(have - want) <= 1e-11 * Math.max(1, Math.abs(want)))) {
          bad.push(`${figures.node} ${mine} ${got[mine]}, the table's ${theirs} ${want}`);
        }
      }
    }
    check(bad.length === 0, `agreeing, ${row}: the whole span's selection against the table: ` + bad.slice(0, 4).join("; "));
    check(page.errors.length === 0, `agreeing, ${row}: console errors: ` + page.errors.join("; "));
  }
}

// The page by keys alone, wherever the focus is but a field: from the load,
// after a click on a button and on a table's row; none in the filter's
// field; zoom and pan back to the whole span exactly; the cursor, markers
// and a selection by keys, announced, kept in the address; the timeline's
// focus seen; its label; the overview's drag held past its strip; a touch
// pinch about the fingers.
async function keyed(browser) {
  const { html } = makePage("keyed",
    ["7", "1000", "10", "4", "5", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"]);
  const page = await openPage(browser);
  await page.open(html);
  const key = (k) => page.send("Input.dispatchKeyEvent", { type: "keyDown", key: k, text: k.length === 1 ? k : undefined })
    .then(() => page.send("Input.dispatchKeyEvent", { type: "keyUp", key: k }));
  const keys = async (text) => { for (const k of text) await key(k); };
  const at = (id) => page.evaluate(`(() => { const r = document.getElementById('${id}').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()`);
  const click = async (x, y) => {
    for (const type of ["mousePressed", "mouseReleased"]) await page.send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 });
  };
  const span = await page.evaluate("__view.span()"), whole = JSON.stringify(span), width = span[1] - span[0];
  const win = () => page.evaluate("__view.window()");
  const focused = () => page.evaluate("document.activeElement.tagName + '#' + document.activeElement.id");

  // Each row: where the focus is, the keys, the window's width after them.
  const plus = await at("zoom-in"), row = await page.evaluate("(() => { const r = document.querySelector('#figures tbody tr').getBoundingClientRect(); return [r.left + 5, r.top + 5]; })()");
  const rows = [
    ["the page just loaded", async () => {}, "w", width / 1.25],
    ["a click on +", () => click(plus[0] + 3, plus[1] + 3), "ww", width / Math.pow(1.25, 3)],
    ["a click on a table's row", () => click(row[0], row[1]), "wsw", width / 1.25],
    ["the filter's field", () => page.evaluate("document.getElementById('filter').focus()"), "w", width],
  ];
  for (const [where, act, pressed, expected] of rows) {
    await page.evaluate("__view.setWindow(-Infinity, Infinity)");
    await act();
    const before = await focused();
    await keys(pressed);
    const [a, b] = await win();
    check(Math.abs(b - a - expected) < 1e-9 * width, `${where} (focus on ${before}): ${pressed} leaves ${a}..${b}, not ${expected} wide`);
  }
  await page.evaluate("document.getElementById('filter').value = ''; document.getElementById('filter').dispatchEvent(new Event('input')); document.activeElement.blur()");
  await key("?");
  check(!(await page.evaluate("document.getElementById('keys').hidden")), "? with the focus on the body: no keys shown");
  await key("?");

  // Steps there and back about the cursor at 240 (where they drifted by
  // 5.7e-14 and 2.3e-13) end at the span's ends, its first tick shown.
  const canvasBox = await at("canvas");
  for (const steps of ["wwadss", "wwwdddsss", "wawawassss", "wwwwaaaaaaaasssss"]) {
    await page.evaluate("__view.setWindow(-Infinity, Infinity)");
    await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: canvasBox[0] + 300, y: canvasBox[1] + 60 });
    await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: 2, y: 2 });  // away: no cursor
    await keys(",".repeat(14));  // the middle, then 13 fiftieths of the span back
    check((await page.evaluate("__view.cursor()")) === span[0] + 0.24 * width, "the cursor by keys: " + (await page.evaluate("__view.cursor()")));
    await keys(steps);
    const ticks = await page.evaluate("__view.ticks()");
    check(JSON.stringify(await win()) === whole && ticks[0] === String(span[0]), `${steps}: the window ${JSON.stringify(await win())}, not ${whole}, ticks ${ticks.slice(0, 2)}`);
  }

  // The timeline's focus changes pixels about it.
  const box = await at("view");
  const shot = async () => (await page.send("Page.captureScreenshot", { format: "png", clip: { x: box[0] - 6, y: box[1] - 6, width: 300, height: 12, scale: 1 } })).data;
  await page.evaluate("document.activeElement.blur()");
  const blurred = await shot();
  await page.evaluate("document.getElementById('view').focus()");
  check((await shot()) !== blurred, "the timeline's focus changes no pixel at its edge");
  const said = await page.evaluate("[document.getElementById('canvas').getAttribute('role'), document.getElementById('canvas').getAttribute('aria-label'), document.getElementById('announce').getAttribute('aria-live')]");
  check(said[0] === "img" && /^timeline of 4 rows from \S+ to \S+; \? lists the keys$/.test(said[1]) && said[2] === "polite", "the timeline's role, label, live region: " + said);

  // The cursor, markers and a selection by keys: the cursor at the middle,
  // a marker there, one 10 fiftieths on, one 5 fiftieths back; [ and ].
  await page.evaluate("__view.setWindow(200, 700)");
  await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: canvasBox[0] + 300, y: canvasBox[1] + 60 });
  await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: 2, y: 2 });
  const announced = () => page.evaluate("document.getElementById('announce').textContent");
  await keys(",m..........m");
  check(JSON.stringify(await page.evaluate("__view.markers()")) === "[450,550]", "markers by keys: " + (await page.evaluate("__view.markers()")));
  check((await announced()) === "marker at 550 (+100)", "a marker announced: " + (await announced()));
  await keys(",,,,,m");
  const labels = await page.evaluate("Array.from(document.querySelectorAll('#marks .marker span')).map((s) => s.textContent)");
  check(JSON.stringify(labels) === JSON.stringify(["450", "550 (+50)", "500 (+50)"]), "the markers' labels: " + JSON.stringify(labels));
  check(/markers 450 to 550, 100 apart/.test(await page.evaluate("document.getElementById('apart').textContent")), "the markers' reach: " + (await page.evaluate("document.getElementById('apart').textContent")));
  await keys("[.....]");
  check(JSON.stringify(await page.evaluate("__view.selection()")) === "[500,550]" && (await page.evaluate("document.querySelectorAll('#selection-figures tbody tr').length")) === 5,
        "a selection by keys: " + (await page.evaluate("__view.selection()")));
  check(/^The selection from 500 to 550 \(50 long\), 5 rows' figures below$/.test(await announced()), "the selection announced: " + (await announced()));
  await keys(",,,,,,,,,,[");
  check(JSON.stringify(await page.evaluate("__view.selection()")) === "[450,550]", "[ moves the selection's start: " + (await page.evaluate("__view.selection()")));
  check(/markers=450%2C550%2C500/.test(await page.evaluate("location.hash")), "the markers not in the address: " + (await page.evaluate("location.hash")));
  await page.send("Page.reload");
  for (let i = 0; i < 100 && !(await page.evaluate("window.__timing && window.__timing.firstPicture !== null")); ++i) await new Promise((r) => setTimeout(r, 50));
  check(JSON.stringify(await page.evaluate("[__view.markers(), __view.selection()]")) === "[[450,550,500],[450,550]]", "the markers reloaded: " + JSON.stringify(await page.evaluate("[__view.markers(), __view.selection()]")));
  await keys("m");  // at the window's middle, 450, marked already: taken away
  await key("Backspace");
  check(JSON.stringify(await page.evaluate("__view.markers()")) === "[550]", "m on a marker and Backspace: " + (await page.evaluate("__view.markers()")));
  await key("Escape");
  check((await page.evaluate("__view.markers().length + (__view.selection() === null ? 0 : 1)")) === 0 && !/markers=|selection=/.test(await page.evaluate("location.hash")), "Esc: " + (await page.evaluate("location.hash")));

  // The overview's drag, let go of 300 pixels below its strip, still moves
  // the window: its middle to the time at the pointer.
  await page.evaluate("__view.setWindow(200, 300)");
  const strip = await at("overview"), left = await page.evaluate("__view.label"), w = await page.evaluate("__view.plotWidth()");
  const ox = (share) => strip[0] + left + share * w;
  await page.send("Input.dispatchMouseEvent", { type: "mousePressed", x: ox(0.5), y: strip[1] + 10, button: "left", clickCount: 1 });
  await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: ox(0.75), y: strip[1] + 300, button: "left", buttons: 1 });
  const dragged = await win();
  await page.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: ox(0.75), y: strip[1] + 300, button: "left", clickCount: 1 });
  await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: ox(0.25), y: strip[1] + 10 });
  check(Math.abs((dragged[0] + dragged[1]) / 2 - (span[0] + 0.75 * width)) < 2 * width / w && JSON.stringify(await win()) === JSON.stringify(dragged),
        `the overview dragged below its strip: ${dragged}, then ${await win()}`);

  // Two fingers on the timeline at 1/4 and 3/4 spread to 1/8 and 7/8: the
  // window half as wide about the same middle, the times under them kept.
  await page.evaluate("__view.setWindow(200, 600)");
  const c = await at("canvas"), cx = (share) => c[0] + left + share * w, y = c[1] + 80;
  const touch = (type, shares) => page.send("Input.dispatchTouchEvent", { type, touchPoints: shares.map((s, id) => ({ x: cx(s), y, id })) });
  await touch("touchStart", [0.25, 0.75]);
  await touch("touchMove", [0.2, 0.8]);
  await touch("touchMove", [0.125, 0.875]);
  await touch("touchEnd", []);
  const [pa, pb] = await win();
  check(Math.abs(pb - pa - 400 / 1.5) < 400 * 2 / w && Math.abs((pa + pb) / 2 - 400) < 400 * 2 / w, `a touch pinch to 1.5 times: ${pa}..${pb}`);
  // One finger a tenth of the width to the right: the window a tenth back.
  await page.evaluate("__view.setWindow(200, 600)");
  await touch("touchStart", [0.5]);
  await touch("touchMove", [0.55]);
  await touch("touchMove", [0.6]);
  await touch("touchEnd", []);
  const [fa, fb] = await win();
  check(Math.abs(fa - 160) < 400 * 2 / w && Math.abs(fb - fa - 400) < 1e-9, `one finger's drag: ${fa}..${fb}`);
  check(page.errors.length === 0, "keyed: console errors: " + page.errors.join("; "));
}

// Many nodes beyond a lowered budget (20,000 nodes, 10 wake-ups each, a
// budget of 100,000): each row holds its share of the bins (2 of half the
// budget), no more than
// its wake-ups, and the page loads with its data and draws its first
// picture without a console error.
async function manyNodes(browser) {
  const { html } = makePage("many-nodes",
    ["7", "100", "10", "4", "20000", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"],
    ["--max-wakeups", "100000"]);
  const page = await openPage(browser);
  await page.open(html);
  const meta = JSON.parse(await page.evaluate("document.getElementById('meta').textContent"));
  check(meta.nodes.length === 20000 && meta.limited && meta.nodes.every((n) => n.binCount === 2),
        "many nodes: each row's bins: " + JSON.stringify(meta.nodes.slice(0, 2)));
  const caption = await page.evaluate("document.getElementById('caption').textContent");
  check(caption.startsWith("Nodes 20000, 200,000 wake-ups"), "many nodes: the caption: " + JSON.stringify(caption));
  const note = await page.evaluate("document.getElementById('note').textContent");
  check(note.includes("each row's averages over up to 2 bins of the span"), "many nodes: the note: " + JSON.stringify(note));
  const inked = await page.evaluate("(() => { const c = document.getElementById('canvas'); const d = c.getContext('2d').getImageData(110, 0, c.width - 130, c.height - 34).data; let n = 0; for (let i = 0; i < d.length; i += 4) if (d[i] < 200) ++n; return n; })()");
  check(inked > 20000, "many nodes: the first picture is not drawn: " + inked);
  check(page.errors.length === 0, "many nodes: console errors: " + page.errors.join("; "));
  // The data in parts, as a page past 2^26 characters of it holds them:
  // the same picture.
  const text = fs.readFileSync(html, "utf8");
  const m = /(<script id="data" type="application\/octet-stream">)([^<]*)(<\/script>)/.exec(text);
  const quads = Math.ceil(m[2].length / 12) * 4, between = '</script>\n<script class="data" type="application/octet-stream">';
  const parted = m[2].slice(0, quads) + between + m[2].slice(quads, 2 * quads) + between + m[2].slice(2 * quads);
  const partedHtml = html.replace(/\.html$/, "-parts.html");
  fs.writeFileSync(partedHtml, text.slice(0, m.index) + m[1] + parted + m[3] + text.slice(m.index + m[0].length));
  const parts = await openPage(browser);
  await parts.open(partedHtml);
  check(await parts.evaluate("document.querySelectorAll('script.data').length") === 2, "many nodes in parts: the parts");
  const partsInked = await parts.evaluate("(() => { const c = document.getElementById('canvas'); const d = c.getContext('2d').getImageData(110, 0, c.width - 130, c.height - 34).data; let n = 0; for (let i = 0; i < d.length; i += 4) if (d[i] < 200) ++n; return n; })()");
  check(partsInked === inked, "many nodes in parts: another picture: " + partsInked + " inked, not " + inked);
  check(parts.errors.length === 0, "many nodes in parts: console errors: " + parts.errors.join("; "));
  // A budget of fewer bins than rows gives none to any, and the note says so.
  const none = await openPage(browser);
  await none.open(makePage("many-nodes-no-bins", ["7", "100", "10", "4", "20000", "true", "false", "0", "2.5", "0.00002",
    "1.5e-7", "32", "250kbps", "16", "0.5"], ["--max-wakeups", "30000"]).html);
  const noneNote = await none.evaluate("document.getElementById('note').textContent");
  check(noneNote.includes("averages over none of the span"), "many nodes, no bins: the note: " + JSON.stringify(noneNote));
  check(none.errors.length === 0, "many nodes, no bins: console errors: " + none.errors.join("; "));
}

// Runs the test: the small, limited and large documents in one browser.
// The selection's table at 2,000 rows: drawn as it comes into view (a few
// rows of them in the document), each drawn row as the hook has it, and
// the hook's every row against `stats`' awake time over the whole span.
async function selectionAtScale(browser) {
  const { json, html } = makePage("selscale",
    ["7", "10", "10", "4", "2000", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"]);
  const stats = JSON.parse(execFileSync(tools.view, ["stats", "--format", "json", json], { maxBuffer: 1 << 30 }).toString()).files[0].nodes;
  const page = await openPage(browser);
  await page.open(html);
  const [a, b] = await page.evaluate("__view.span()");
  await page.evaluate(`location.hash = "selection=${a},${b}"`);
  for (let i = 0; i < 100 && !(await page.evaluate("!!document.getElementById('selection-figures')")); ++i) await new Promise((r) => setTimeout(r, 50));
  const drawn = `(() => { const rows = Array.from(document.querySelectorAll("#selection-figures tbody tr:not(.gap)"));
    const heads = Array.from(document.querySelectorAll("#selection-figures th")).map((th) => th.textContent);
    return rows.map((tr) => Object.fromEntries(Array.from(tr.children).map((td, i) => [heads[i], td.textContent]))); })()`;
  // Scrolled first, and the hook read after, so that rows worked out as
  // they are drawn out of order are among those the hook returns.
  const seen = [];
  for (const share of [0, 0.5, 1]) {
    await page.evaluate(`(() => { const box = document.getElementById("selection-box"); box.scrollTop = ${share} * (box.scrollHeight - box.clientHeight); })()`);
    await page.evaluate("new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))");
    seen.push([share, await page.evaluate(drawn), await page.evaluate(`(() => { const box = document.getElementById("selection-box").getBoundingClientRect();
      const rows = Array.from(document.querySelectorAll("#selection-figures tbody tr:not(.gap)"));
      return rows.filter((tr) => { const r = tr.getBoundingClientRect(); return r.bottom > box.top + 30 && r.top < box.bottom; }).map((tr) => tr.children[0].textContent); })()`)]);
  }
  const all = await page.evaluate("__view.selectionRows()");
  const awake = new Map(stats.map((row) => [row.node, row.awake]));
  const wrong = all.filter((r) => !(Math.abs(Number(r.awake) - awake.get(r.node)) <= 1e-9 * Math.max(1, awake.get(r.node))));
  check(all.length === stats.length && stats.find((row) => row.sender).node === all[0].node && wrong.length === 0,
        `selection at scale: ${all.length} rows of ${stats.length}, the sender's first: ${all[0] && all[0].node}, awake wrong: ` + JSON.stringify(wrong.slice(0, 3)));
  for (const [share, rows, shown] of seen) {
    const at = all.findIndex((r) => rows[0] && r.node === rows[0].node);
    const want = share * (all.length - 1);
    // The first row the sender's at the top, the last the last row's at the foot.
    const ends = share === 0 ? at === 0 : share === 1 ? at + rows.length === all.length : true;
    check(ends && rows.length > 0 && rows.length < 200 && at >= 0 && rows.every((r, i) => JSON.stringify(r) === JSON.stringify(all[at + i])) &&
          shown.length > 0 && shown.every((k) => Math.abs(all.findIndex((r) => r.node === k) - want) < 40),
          `selection at scale, scrolled to ${share}: ${rows.length} rows drawn from ${at}, in view ` + shown.slice(0, 3).join(" "));
  }
  check(page.errors.length === 0, "selection at scale: console errors: " + page.errors.join("; "));
}

// The markers in both exports as on screen: in the SVG (read back by
// DOMParser) each marker's line at its time's place across the rows and its
// label, the screen's text, beside it; in the PNG the marker's colour there.
async function markersExported(browser) {
  const { html } = makePage("markexp",
    ["7", "10", "10", "4", "5", "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"]);
  const page = await openPage(browser);
  await page.open(html);
  const [a, b] = await page.evaluate("__view.span()");
  const w0 = a + (b - a) / 4, w1 = a + (b - a) / 2, times = [w0 + (w1 - w0) * 0.3, w0 + (w1 - w0) * 0.1, w0 + (w1 - w0) * 0.8, b];
  await page.evaluate(`location.hash = "window=${w0},${w1}&markers=${times.join(",")}"`);
  for (let i = 0; i < 100 && (await page.evaluate("__view.markers().length")) !== times.length; ++i) await new Promise((r) => setTimeout(r, 50));
  const got = await page.evaluate(`(() => {
    const svg = new DOMParser().parseFromString(__view.exportSvg(), "image/svg+xml");
    const colour = getComputedStyle(document.querySelector("#marks .marker")).backgroundColor;
    return { rects: Array.from(svg.querySelectorAll("rect")).map((r) => ["x", "y", "width", "height"].map((k) => Number(r.getAttribute(k))).concat(r.getAttribute("fill"))),
             texts: Array.from(svg.querySelectorAll("text")).map((t) => [Number(t.getAttribute("x")), t.textContent, t.getAttribute("fill")]),
             labels: Array.from(document.querySelectorAll("#marks .marker span")).map((s) => s.textContent), colour,
             height: document.getElementById("canvas").getBoundingClientRect().height };
  })()`);
  const left = await page.evaluate("__view.label"), w = await page.evaluate("__view.plotWidth()");
  const hex = "#" + got.colour.match(/\d+/g).slice(0, 3).map((c) => Number(c).toString(16).padStart(2, "0")).join("");
  times.forEach((t, i) => {
    const x = left + (t - w0) / (w1 - w0) * w, inView = t <= w1;
    const line = got.rects.find((r) => r[4] === hex && r[2] === 2 && Math.abs(r[0] + 1 - x) < 0.02 && r[1] === 0 && Math.abs(r[3] - got.height) < 1);
    const text = got.texts.find((s) => s[1] === got.labels[i] && s[2] === hex && Math.abs(s[0] - x - 4) < 0.02);
    check(inView ? !!line && !!text : !line && !text, `markers exported, row ${i} (at ${t}, x ${x}${inView ? "" : ", out of the window"}): ` +
          `line ${JSON.stringify(line)}, label ${JSON.stringify(text)} of ${JSON.stringify(got.labels[i])}`);
  });
  const png = await page.evaluate(`__view.exportPng().then((blob) => createImageBitmap(blob)).then((bitmap) => {
    const c = document.createElement("canvas"); c.width = bitmap.width; c.height = bitmap.height;
    const g = c.getContext("2d"); g.drawImage(bitmap, 0, 0);
    const dpr = bitmap.width / document.getElementById("canvas").getBoundingClientRect().width;
    return [${JSON.stringify(times.slice(0, 3))}.map((t) => Array.from(g.getImageData(Math.floor((${left} + (t - ${w0}) / (${w1 - w0}) * ${w}) * dpr), Math.floor(${got.height} * 0.8 * dpr), 1, 1).data.slice(0, 3)))];
  })`);
  const want = got.colour.match(/\d+/g).slice(0, 3).map(Number);
  check(png[0].every((p) => p.every((c, k) => Math.abs(c - want[k]) <= 2)), "markers in the PNG: " + JSON.stringify(png[0]) + " for " + want);
  check(page.errors.length === 0, "markers exported: console errors: " + page.errors.join("; "));
}

async function main() {
  const [view, generator, browser = "/usr/bin/chromium"] = process.argv.slice(2);
  if (!fs.existsSync(browser)) {
    console.log("skipped: no browser at " + browser);
    process.exit(77);
  }
  use(view, generator, browser);
  const chromium = new Browser();
  const timer = setTimeout(async () => { console.log("FAIL: timed out"); await chromium.close(); process.exit(1); }, 240000);
  try {
    await small(chromium);
    await limited(chromium);
    await faithful(chromium);
    await readable(chromium);
    await faults(chromium);
    await interactions(chromium);
    await navigable(chromium);
    await addressed(chromium);
    await extremes(chromium);
    await agreeing(chromium);
    await tableAtScale(chromium);
    await keyed(chromium);
    await manyNodes(chromium);
    await selectionAtScale(chromium);
    await markersExported(chromium);
    if (!process.env.HTML_TEST_SMALL_ONLY) await large(chromium);
  } catch (e) {
    failures.push(String(e.stack || e));
  }
  clearTimeout(timer);
  await chromium.close();
  fs.rmSync(tools.work, { recursive: true, force: true, maxRetries: 5 });
  for (const f of failures) console.log("FAIL: " + f);
  if (failures.length === 0) console.log("the page works in chromium");
  process.exit(failures.length ? 1 : 0);
}

if (require.main === module) main();
module.exports = { use, tools, Browser, openPage, makePage, makeLargePage, zoomAndPan };
