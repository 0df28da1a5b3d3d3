// The time axis: round ticks worked out by hand, their bounds at every
// magnitude, labels that tell neighbours apart, times to a pixel, the
// window within the span and the zoom of a wheel's step.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { axisTicks, tickLabels, axisShare, label, atPixel, clampWindow, wheelZoom } = require("./load_for_tests.js").loadPage("ticks.js");

test("round ticks worked out by hand", () => {
  // 100 / 8 = 12.5: steps of 20.
  assert.deepEqual(axisTicks(0, 100, 8), [0, 20, 40, 60, 80, 100]);
  // 0.25 / 5 = 0.05: steps of 0.05, labelled without the doubles' noise.
  assert.deepEqual(tickLabels(axisTicks(0.1, 0.35, 5)), ["0.1", "0.15", "0.2", "0.25", "0.3", "0.35"]);
  // 13 / 8 = 1.625: steps of 2, from the first at or after -7.
  assert.deepEqual(axisTicks(-7, 6, 8), [-6, -4, -2, 0, 2, 4, 6]);
  // 3e308 / 6, computed by halves as it would overflow: steps of 5e307.
  assert.deepEqual(tickLabels(axisTicks(-1.5e308, 1.5e308, 6)),
                   ["-1.5e+308", "-1e+308", "-5e+307", "0", "5e+307", "1e+308", "1.5e+308"]);
  // Narrower than any round step's room: the window's ends.
  assert.deepEqual(axisTicks(5e-324, 2e-323, 8), [5e-324, 2e-323]);
  assert.deepEqual(axisTicks(3, 3, 8), [3]);
  for (const [a, b] of [[4, 3], [NaN, 1], [0, Infinity], [-Infinity, 0]]) assert.deepEqual(axisTicks(a, b, 8), [], `${a}, ${b}`);
});

test("at any magnitude: at most 2 * count + 2 ticks, in order, within the window", () => {
  const windows = [[-1.7e308, 1.7e308], [0, Number.MAX_VALUE], [2 ** 53, 2 ** 53 + 4], [1e15, 1e15 + 0.5],
                   [-1e-300, 1e-300], [123456.789, 123456.7890001], [0, 1e-310]];
  for (const [a, b] of windows) {
    for (const count of [1, 8]) {
      const ticks = axisTicks(a, b, count);
      assert.ok(ticks.length >= 2 && ticks.length <= 2 * count + 2, `[${a}, ${b}] by ${count}: ${ticks}`);
      ticks.forEach((t, i) => {
        assert.ok(isFinite(t) && t >= a && t <= b && (i === 0 || t > ticks[i - 1]), `[${a}, ${b}]: ${ticks}`);
      });
    }
  }
});

test("labels: 12 digits, more only where neighbours would read alike", () => {
  assert.deepEqual(tickLabels([0.30000000000000004, 1e21, -2.5e-7]), ["0.3", "1e+21", "-2.5e-7"]);
  assert.deepEqual(tickLabels([1, 1.0000000000001]), ["1", "1.0000000000001"]);
  assert.deepEqual(tickLabels([2 ** 53, 2 ** 53 + 2]), ["9007199254740992", "9007199254740994"]);
  assert.equal(label(123456789012345), "123456789012000");
  assert.equal(label(-0.1 - 0.2), "-0.3");
});

test("where a time falls in the window, without overflow", () => {
  assert.equal(axisShare(25, 0, 100), 0.25);
  assert.equal(axisShare(0, -1.7e308, 1.7e308), 0.5);
  assert.equal(axisShare(1.7e308, -1.7e308, 1.7e308), 1);
});

test("a time to the pixel's precision", () => {
  const cases = [
    // [time, a pixel's time, read]
    [300.123456789, 0.3077, "300.1"],
    [300.123456789, 3.077, "300"],
    [123456.789, 1000, "123000"],
    [-0.0123456, 1e-4, "-0.0123"],
    [1.23456e-7, 1e-9, "1.23e-7"],
    [0.01, 0.3, "0"],  // within half a pixel of 0
    [2 ** 53 + 2, 1, "9007199254740994"],
    [1 / 3, 1e-30, "0.3333333333333333"],  // at most 17 digits
    [1.7e308, 1e300, "1.7e+308"],
    [5, 0, "5"], [5, NaN, "5"],  // no pixel: 12 digits
  ];
  for (const [t, pixel, read] of cases) assert.equal(atPixel(t, pixel), read, `${t} by ${pixel}`);
});

test("the window within the span, its ends snapped to the span's", () => {
  const cases = [
    // [a, b, span from, until, the window]
    [9.09494701773e-13, 20000, 0, 20000, [0, 20000]],  // W W A D S S from the whole span
    [5000, 19999.999999999996, 0, 20000, [5000, 20000]],
    [1e-3, 20000, 0, 20000, [1e-3, 20000]],  // a visible share: kept
    [1e6 + 2.3e-10, 1e6 + 5000, 1e6, 1e6 + 20000, [1e6, 1e6 + 5000]],
    [-5, 100, 0, 20000, [0, 105]],
    [19950, 20100, 0, 20000, [19850, 20000]],
    [-1, 30000, 0, 20000, [0, 20000]],
    [-1.7e308, 1.7e308, -1e308, 1e308, [-1e308, 1e308]],
  ];
  for (const [a, b, from, until, expected] of cases) assert.deepEqual(clampWindow(a, b, from, until), expected, `[${a}, ${b}] in [${from}, ${until}]`);
  const [a, b] = clampWindow(7, 7, 0, 20000);
  assert.ok(Math.abs(b - a - 20000 * 1e-9) < 1e-12 && Math.abs((a + b) / 2 - 7) < 1e-12, `a point widened about itself: ${a}, ${b}`);
});

test("a wheel's step zooms as far as a pinch spreads", () => {
  // Chromium's ctrl+wheel for a pinch to s times is -100 ln s pixels.
  for (const s of [2, 0.5, 1.1, 10]) assert.ok(Math.abs(wheelZoom(-100 * Math.log(s), 0) - s) < 1e-12 * s, `a pinch of ${s}`);
  assert.equal(wheelZoom(0, 0), 1);
  assert.equal(wheelZoom(100, 0), Math.exp(-1));
  assert.equal(wheelZoom(-3, 1), Math.exp(0.99));  // 3 lines of 33 pixels
  assert.equal(wheelZoom(1, 2), Math.exp(-6));  // a page of 600
});
