// The table's and the filter's rules: natural order with nulls last either
// way, the filter's wildcards taken literally elsewhere, six digits.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { compareCells, keyMatcher, sixDigits } = require("./load_for_tests.js").loadPage("table.js");

const sorted = (cells, up) => cells.slice().sort((x, y) => compareCells(x, y, up));

test("a column's cells in order, up and down", () => {
  const cases = [
    // [cells, up, down]
    [["on10", "on2", "on100", "on1"], ["on1", "on2", "on10", "on100"], ["on100", "on10", "on2", "on1"]],
    [["b2", "a10", "a9", "b10"], ["a9", "a10", "b2", "b10"], ["b10", "b2", "a10", "a9"]],
    [[3, null, -1, 2.5, null], [-1, 2.5, 3, null, null], [3, 2.5, -1, null, null]],
    [[true, null, false], [false, true, null], [true, false, null]],
    [["x", null, "x"], ["x", "x", null], ["x", "x", null]],
  ];
  for (const [cells, up, down] of cases) {
    assert.deepEqual(sorted(cells, true), up, `up: ${cells}`);
    assert.deepEqual(sorted(cells, false), down, `down: ${cells}`);
  }
  assert.equal(compareCells(null, null, true), 0);
  assert.equal(compareCells(7, 7, false), 0);
});

test("keys the filter's pattern keeps", () => {
  const keys = ["on1", "on10", "on12", "on2", "a.b", "axb", "a.bc", "(x)", "nœd", "n😀d", "N1"];
  const cases = [
    ["", keys],
    ["on1", ["on1", "on10", "on12"]],  // a part of the key
    ["on?", ["on1", "on2"]],
    ["*1", ["on1", "N1"]],
    ["on1*", ["on1", "on10", "on12"]],
    ["a.b", ["a.b", "a.bc"]],  // the dot is a dot
    ["a.b*", ["a.b", "a.bc"]],
    ["(x)", ["(x)"]],
    ["(?)", ["(x)"]],
    ["n?d", ["nœd", "n😀d"]],  // one character, not one UTF-16 unit
    ["*", keys],
  ];
  for (const [pattern, kept] of cases) assert.deepEqual(keys.filter(keyMatcher(pattern)), kept, pattern);
});

test("figures to six significant digits, whole numbers whole", () => {
  const cases = [[0.2000200020002, "0.20002"], [5, "5"], [123456789, "123456789"], [1234567.89, "1234570"],
                 [1.234567e-7, "1.23457e-7"], [-0.5, "-0.5"], [0.1 + 0.2, "0.3"], [2 ** 60, "1152921504606847000"]];
  for (const [v, text] of cases) assert.equal(sixDigits(v), text, String(v));
});
