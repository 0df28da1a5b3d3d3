#!/usr/bin/env node
// How fast the interactive page of the large document (100 nodes x 100,000
// wake-ups), or with NODES of that many nodes x 1,000 periods, draws in
// Debian's chromium, headless, by the page's own timing (window.__timing):
// its first full picture (ms from navigation) and the redraws of 12
// Ctrl+wheel steps, 12 arrow-key pans and 12 scroll steps, in RUNS runs,
// each in a browser of its own. Prints each run, then the medians over runs: the
// first picture, each run's median redraw, and the slowest redraw of all.
// Drives the browser with tests/html_test.js's driver.
// Usage: bench/page_timing.js SCENARIO-VIEW SCENARIOS [RUNS] [CHROMIUM] [NODES]
"use strict";
const fs = require("fs");
const path = require("path");
const driver = require(path.join(__dirname, "..", "tests", "html_test.js"));

const median = (values) => {
  const sorted = values.slice().sort((p, q) => p - q);
  return sorted[(sorted.length - 1) >> 1];
};

async function main() {
  const [view, generator, runs = "5", browser = "/usr/bin/chromium", nodes = ""] = process.argv.slice(2);
  driver.use(view, generator, browser);
  const { json, html } = driver.makeLargePage(nodes ? Number(nodes) : 0);
  const text = fs.statSync(json).size, size = fs.statSync(html).size;
  console.log(`text ${text} bytes, page ${size} bytes (${(size / text).toFixed(3)} of the text)`);
  const firsts = [], medians = [], slowest = [];
  for (let run = 1; run <= Number(runs); ++run) {
    const chromium = new driver.Browser();
    try {
      const { page, first, phases, redraws } = await driver.zoomAndPan(chromium, html);
      if (page.errors.length > 0) throw new Error("console errors: " + page.errors.join("; "));
      firsts.push(first);
      medians.push(median(redraws));
      slowest.push(Math.max(...redraws));
      const rounded = JSON.stringify(phases, (k, v) => (typeof v === "number" ? Math.round(v) : v));
      console.log(`run ${run}: first picture ${first.toFixed(0)} ms, ${redraws.length} redraws: ` +
        `median ${medians[run - 1].toFixed(1)} ms, slowest ${slowest[run - 1].toFixed(1)} ms; phases ${rounded}`);
    } finally {
      await chromium.close();
    }
  }
  console.log(`medians of ${runs} runs: first picture ${median(firsts).toFixed(0)} ms, ` +
    `redraw ${median(medians).toFixed(1)} ms; slowest redraw of all ${Math.max(...slowest).toFixed(1)} ms`);
  fs.rmSync(driver.tools.work, { recursive: true, force: true, maxRetries: 5 });
}

main().catch((e) => {
  console.error(String(e.stack || e));
  process.exit(1);
});
