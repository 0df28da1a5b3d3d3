#!/usr/bin/env node
// How long the page takes from an input to the next frame on screen, in
// Debian's chromium, headless: for a Ctrl+wheel zoom, an arrow-key pan, a
// wheel scroll of the rows, a keystroke in the filter, a sort by a column's
// header and a whole-span Shift+drag selection, each input sent as the
// browser's own (Input.dispatch*), timed from the event's timeStamp to a
// task after the next animation frame (the frame painted). Also the first
// picture as the page marks it. A page of NODES nodes x 1,000 periods
// (10,000 by default) beside a 3-node page's floor; prints the median and
// slowest of REPEATS inputs of each kind.
// Drives the browser with tests/html_test.js's driver.
// Usage: bench/page_input.js SCENARIO-VIEW SCENARIOS [NODES] [REPEATS] [CHROMIUM]
"use strict";
const fs = require("fs");
const path = require("path");
const driver = require(path.join(__dirname, "..", "tests", "html_test.js"));

const median = (values) => {
  const sorted = values.slice().sort((p, q) => p - q);
  return sorted[(sorted.length - 1) >> 1];
};

// In the page: a promise of the time from the next `type` event (seen first,
// on window) to a task after the frame that follows it.
const lagOf = (type) => `window.__lag = new Promise((resolve) => window.addEventListener(${JSON.stringify(type)}, (e) => {
  const at = e.timeStamp;
  requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - at), 0));
}, { capture: true, once: true })), 0`;
const settle = "new Promise((r) => requestAnimationFrame(() => setTimeout(r, 30)))";

async function timeInputs(page, repeats) {
  const box = await page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.left, r.top, r.width]; })()");
  const label = await page.evaluate("__view.label");
  const lags = { wheel: [], key: [], scroll: [], filter: [], sort: [], selection: [] };
  const measure = async (kind, type, send) => {
    await page.evaluate(lagOf(type));
    await send();
    lags[kind].push(await page.evaluate("window.__lag"));
    if (process.env.BENCH_TRACE) console.log(kind, lags[kind][lags[kind].length - 1]);
    await page.evaluate(settle);
  };
  const key = (k, code, vk, text) => async () => {
    await page.send("Input.dispatchKeyEvent", { type: "keyDown", key: k, code, windowsVirtualKeyCode: vk, text });
    await page.send("Input.dispatchKeyEvent", { type: "keyUp", key: k, code, windowsVirtualKeyCode: vk });
  };
  const x = box[0] + label + 200, y = box[1] + 70;
  for (let i = 0; i < repeats; ++i) {
    await measure("wheel", "wheel", () => page.send("Input.dispatchMouseEvent",
      { type: "mouseWheel", x, y, deltaX: 0, deltaY: i % 2 ? 100 : -100, modifiers: 2 }));
    await page.evaluate("document.getElementById('view').focus()");
    await measure("key", "keydown", key("ArrowRight", "ArrowRight", 39));
    await measure("scroll", "wheel", () => page.send("Input.dispatchMouseEvent",
      { type: "mouseWheel", x, y, deltaX: 0, deltaY: i % 2 ? -180 : 180 }));
  }
  await page.evaluate("document.getElementById('filter').focus()");
  for (let i = 0; i < repeats; ++i) {  // "o", then Backspace, in turn
    await measure("filter", "keydown", i % 2 ? key("Backspace", "Backspace", 8) : key("o", "KeyO", 79, "o"));
  }
  for (let i = 0; i < repeats; ++i) {
    const th = await page.evaluate(`(() => { const th = document.querySelectorAll('#figures th')[${1 + (i % 3)}];
      th.scrollIntoView({ block: "center" }); const r = th.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
    await measure("sort", "click", async () => {
      await page.send("Input.dispatchMouseEvent", { type: "mousePressed", x: th[0], y: th[1], button: "left", clickCount: 1 });
      await page.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: th[0], y: th[1], button: "left", clickCount: 1 });
    });
  }
  for (let i = 0; i < repeats; ++i) {
    await page.evaluate("window.scrollTo(0, 0); document.getElementById('reset').click()");
    await page.evaluate(settle);
    const at = await page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.left, r.top]; })()");
    const from = at[0] + label + 1, to = at[0] + box[2] - 2, top = at[1] + 70;
    await page.send("Input.dispatchMouseEvent", { type: "mousePressed", x: from, y: top, button: "left", clickCount: 1, modifiers: 8 });
    await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: to, y: top, button: "left", modifiers: 8 });
    await measure("selection", "mouseup", () => page.send("Input.dispatchMouseEvent",
      { type: "mouseReleased", x: to, y: top, button: "left", clickCount: 1, modifiers: 8 }));
  }
  return lags;
}

async function main() {
  const [view, generator, nodes = "10000", repeats = "7", browser = "/usr/bin/chromium"] = process.argv.slice(2);
  driver.use(view, generator, browser);
  const args = (n) => ["7", "10000", "10", "4", String(n), "true", "false", "0", "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"];
  const pages = [["3 nodes", driver.makePage("floor", args(3)).html], [nodes + " nodes", driver.makePage("many", args(Number(nodes))).html]];
  for (const [name, html] of pages) {
    const chromium = new driver.Browser();
    try {
      const page = await driver.openPage(chromium);
      const started = Date.now();
      await page.open(html);
      const first = await page.evaluate("window.__timing.firstPicture");
      const load = await page.evaluate("performance.getEntriesByType('navigation')[0].loadEventEnd");
      const phases = await page.evaluate("window.__timing.phases");
      await page.evaluate(settle);
      const lags = await timeInputs(page, Number(repeats));
      if (page.errors.length > 0) throw new Error("console errors: " + page.errors.join("; "));
      const figures = Object.entries(lags).map(([k, v]) => `${k} ${median(v).toFixed(1)}/${Math.max(...v).toFixed(1)}`);
      const rounded = JSON.stringify(phases, (k, v) => (typeof v === "number" ? Math.round(v) : v));
      console.log(`${name}: first picture ${first.toFixed(0)} ms, load event ${load.toFixed(0)} ms (phases ${rounded}; ` +
        `the driver saw it in ${Date.now() - started} ms); ` +
        `input to frame, median/slowest ms: ${figures.join(", ")}`);
    } finally {
      await chromium.close();
    }
  }
  fs.rmSync(driver.tools.work, { recursive: true, force: true, maxRetries: 5 });
}

main().catch((e) => {
  console.error(String(e.stack || e));
  process.exit(1);
});
