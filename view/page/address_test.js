// The address's state: written and read back exactly, parts that do not
// read as they should left out, and the text an address holds.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { addressOf, stateOfAddress } = require("./load_for_tests.js").loadPage("address.js");

const columns = ["node", "awake", "first_meeting"];
const state = (changes) => Object.assign({ window: null, selection: null, markers: [], sort: null, theme: null, fields: {} }, changes);

test("the address written, at its defaults and not", () => {
  assert.equal(addressOf(state({ window: [0, 10], fields: { filter: "", which: "all", later: "0" } })), "#window=0%2C10");
  assert.equal(addressOf(state({ window: [0, 10], fields: { later: "" } })), "#window=0%2C10");
  assert.equal(addressOf(state({ window: [-2.5, 1e300], selection: [2, 3], sort: { column: "node", up: false }, theme: "dark",
                                 fields: { filter: "on* &=#+ü", which: "later", later: "5" } })),
               "#window=-2.5%2C1e%2B300&selection=2%2C3&sort=node%2Cdown&theme=dark" +
               "&filter=on*+%26%3D%23%2B%C3%BC&which=later&later=5");
});

test("every state written reads back as it was", () => {
  const states = [
    state({ window: [-1.7976931348623157e308, 1.7976931348623157e308] }),
    state({ window: [5e-324, 1e-323], selection: [5e-324, 1e-323] }),
    state({ window: [-5, -2.5], selection: [-4.000000000000001, -4], sort: { column: "first_meeting", up: true } }),
    state({ window: [0.1, 0.30000000000000004], theme: "light", sort: { column: "awake", up: false } }),
    state({ markers: [300, -1e-300, 0.30000000000000004, 300, 1.7976931348623157e308] }),
    state({ window: [0, 9007199254740993], fields: { filter: "a,b&c=d#e+f g%20ü😀?*", which: "none", later: "-1e-7" } }),
  ];
  for (const s of states) {
    const address = addressOf(s);
    assert.deepEqual(stateOfAddress(address, columns), s, address);
    assert.deepEqual(stateOfAddress(address.slice(1), columns), s, "without its #: " + address);
  }
});

test("parts that do not read as they should, left out", () => {
  const cases = [
    // [address, what it holds]
    ["", state({})],
    ["#window=NaN,5&selection=1,NaN", state({})],
    ["#window=-Infinity,5&selection=1,Infinity", state({})],
    ["#window=1,1e400&selection=-1e999,0", state({})],  // beyond the doubles
    ["#window=5,5&selection=5,3", state({})],  // not a window
    ["#window=abc,def&selection=0x,1", state({})],
    ["#window=1,2,3&selection=7", state({})],
    ["#sort=energy,up", state({})],  // not a column
    ["#sort=node,sideways", state({})],
    ["#sort=node", state({})],
    ["#theme=blue", state({})],
    ["#theme=Dark", state({})],
    ["#window=-1e308,1e308&selection=-3,-2", state({ window: [-1e308, 1e308], selection: [-3, -2] })],
    ["#window=%2D5,3", state({ window: [-5, 3] })],
    ["#window=1e2,2E3", state({ window: [100, 2000] })],
    ["#filter=&which=all&later=", state({ fields: { filter: "", which: "all", later: "" } })],
    ["#filter=a%26b&unknown=1", state({ fields: { filter: "a&b" } })],
    ["#window=,5&selection=3,", state({})],  // an empty bound is not 0
    ["#window=%20,5&selection=-1,%20", state({})],
    ["#markers=", state({})],
    ["#markers=1,,x,NaN,2e400,%20,-3", state({ markers: [1, -3] })],  // each that reads
    ["#markers=" + Array.from({ length: 1005 }, (_, i) => i).join(","), state({ markers: Array.from({ length: 1000 }, (_, i) => i) })],
  ];
  for (const [address, expected] of cases) assert.deepEqual(stateOfAddress(address, columns), expected, address);
});
