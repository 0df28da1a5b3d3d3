// The roles' colours: contrast ratios from WCAG's definition, checked
// against figures it gives (black on white 21:1), then every pair that
// must stand apart, in each theme, against the page's grounds.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { roleColours, contrastRatio } = require("./load_for_tests.js").loadPage("colours.js");

test("contrast ratios by WCAG's definition", () => {
  for (const [row, x, y, ratio] of [["black, white", "#000000", "#ffffff", 21], ["same", "#6294db", "#6294db", 1],
                                    ["grey 50%", "#777777", "#ffffff", 4.48], ["either order", "#ffffff", "#000000", 21]]) {
    assert.ok(Math.abs(contrastRatio(x, y) - ratio) < 0.01, row + ": " + contrastRatio(x, y));
  }
});

test("each role at least 3:1 from those it meets, in both themes", () => {
  // The grounds as the page's themes paint them: a row's, the sender's row's.
  const grounds = { light: ["#ffffff", "#fdeccf"], dark: ["#1a1d21", "#342818"] };
  for (const [theme, [ground, senderGround]] of Object.entries(grounds)) {
    const c = roleColours(theme);
    for (const [row, x, y] of [["receiver, ground", c.receiver, ground], ["meeting, ground", c.meeting, ground],
                               ["meeting, receiver", c.meeting, c.receiver], ["sender, its ground", c.sender, senderGround],
                               ["sender, receiver", c.sender, c.receiver]]) {
      assert.ok(contrastRatio(x, y) >= 3, `${theme}, ${row}: ${x} against ${y} is ${contrastRatio(x, y).toFixed(2)}:1`);
    }
  }
});
