// The table's and the filter's rules: natural order with nulls last either
// way, the filter's wildcards taken literally elsewhere, six digits.
"use strict";
const fs = require("fs");
const path = require("path");
const test = require("node:test");
const assert = require("node:assert/strict");
const vm = require("vm");
const { compareCells, figureChoice, keyMatcher, sixDigits } = require("./load_for_tests.js").loadPage("table.js");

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
    ["ON1", ["on1", "on10", "on12"]],  // either case alike
    ["n1", ["on1", "on10", "on12", "N1"]],
    ["N?", ["N1"]],
    ["NŒ*", ["nœd"]],
  ];
  for (const [pattern, kept] of cases) assert.deepEqual(keys.filter(keyMatcher(pattern)), kept, pattern);
  assert.equal(keyMatcher("a*b")("a\nb"), true, "* takes line breaks too");
  assert.equal(keyMatcher("a?b")("a\u2028b"), true, "? takes line breaks too");
});

// The pattern's meaning worked out the slow way: a part of the key without
// wildcards, else the whole key, character by character, a star trying
// every length.
function slowMatch(pattern, key) {
  if (!/[*?]/.test(pattern)) return key.toLowerCase().includes(pattern.toLowerCase());
  const p = Array.from(pattern.toLowerCase()), k = Array.from(key.toLowerCase());
  const from = (i, j) => i === p.length ? j === k.length
    : p[i] === "*" ? from(i + 1, j) || (j < k.length && from(i, j + 1))
    : j < k.length && (p[i] === "?" || p[i] === k[j]) && from(i + 1, j + 1);
  return from(0, 0);
}
test("every short pattern keeps the keys it means", () => {
  const words = (letters, most) => {  // every word of at most `most` letters
    let all = [""], longest = [""];
    for (let n = 0; n < most; ++n) all = all.concat(longest = longest.flatMap((w) => letters.map((c) => w + c)));
    return all;
  };
  const keys = words(["a", "B", "😀"], 4);
  for (const pattern of words(["A", "b", "😀", "*", "?"], 4)) {
    const match = keyMatcher(pattern);
    for (const key of keys) assert.equal(match(key), slowMatch(pattern, key), `${pattern} on ${key}`);
  }
});

// Hostile patterns, each in a context of its own that is stopped after a
// while: stars a backtracking matcher would take exponential time over and
// a pattern of 200,000 characters.
test("hostile patterns answer in bounded time", () => {
  const context = vm.createContext({});
  vm.runInContext(fs.readFileSync(path.join(__dirname, "table.js"), "utf8"), context);
  const stars = "*a".repeat(13) + "*b", a40 = "a".repeat(40);
  const cases = [
    // [pattern, key, kept]
    [stars, a40, false],
    [stars, a40 + "b", true],
    [stars, "ab".repeat(13), true],
    ["*".repeat(199999) + "1", "on1", true],
    ["*".repeat(199999) + "1", "on2", false],
    ["?".repeat(200000), "k".repeat(200000), true],
    ["?".repeat(200000), "k".repeat(199999), false],
    ["a*".repeat(100000), a40, false],
    ["on*" + "*".repeat(100000) + "?", "on12", true],
  ];
  for (const [pattern, key, kept] of cases) {
    context.pattern = pattern;
    context.key = key;
    assert.equal(vm.runInContext("keyMatcher(pattern)(key)", context, { timeout: 10000 }), kept,
                 `${pattern.slice(0, 30)} (${pattern.length} characters) on ${key.slice(0, 30)}`);
  }
});

test("the filter's choices by figure", () => {
  const rows = [
    { node: "a", first_meeting: null, duty_cycle: 0.5 },
    { node: "b", first_meeting: 0, duty_cycle: 0.01 },
    { node: "c", first_meeting: 4, duty_cycle: null },
    { node: "d", first_meeting: 4.5, duty_cycle: 0.25 },
  ];
  const cases = [
    // [which, x, nodes kept]
    ["all", 0, "abcd"],
    ["none", 0, "a"],
    ["later", 0, "cd"],  // after 0: a meeting at 0 is not after it
    ["later", 4, "d"],
    ["later", -1, "bcd"],
    ["duty", 0.25, "a"],  // above: 0.25 is not above itself
    ["duty", 0, "abd"],
    ["duty", NaN, ""],
    ["bogus", 9, "abcd"],
  ];
  for (const [which, x, kept] of cases) {
    assert.equal(rows.filter(figureChoice(which, x)).map((r) => r.node).join(""), kept, `${which} ${x}`);
  }
});

test("figures to six significant digits, whole numbers whole", () => {
  const cases = [[0.2000200020002, "0.20002"], [5, "5"], [123456789, "123456789"], [1234567.89, "1234570"],
                 [1.234567e-7, "1.23457e-7"], [-0.5, "-0.5"], [0.1 + 0.2, "0.3"], [2 ** 60, "1152921504606847000"]];
  for (const [v, text] of cases) assert.equal(sixDigits(v), text, String(v));
});
