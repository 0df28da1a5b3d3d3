// Decoding against the encoding of encode_wakeups (view/timeline_page.cpp),
// made here again from its definition with BigInt, exact at any size, and
// against bytes worked out by hand.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { decode, readNode } = require("./load_for_tests.js").loadPage("decode.js");

// The varint of a BigInt: seven bits a byte, the low ones first.
function varint(v, out) {
  while (v >= 128n) { out.push(Number(v & 127n) | 128); v >>= 7n; }
  out.push(Number(v));
}
// encode_wakeups's mode 0: the count, the starts' differences as zigzag
// varints, then the lengths as runs of a length and a count.
function encodeWhole(starts, lengths) {
  const out = [0];
  varint(BigInt(starts.length), out);
  let previous = 0n;
  for (const s of starts) {
    const delta = s - previous;
    varint(delta >= 0n ? delta * 2n : -(delta + 1n) * 2n + 1n, out);
    previous = s;
  }
  const runs = [];
  for (const l of lengths) {
    if (runs.length && runs[runs.length - 1][0] === l) ++runs[runs.length - 1][1];
    else runs.push([l, 1n]);
  }
  varint(BigInt(runs.length), out);
  for (const [l, count] of runs) { varint(l, out); varint(count, out); }
  return out;
}
// Mode 1: the count, then the starts and the lengths as little-endian doubles.
function encodeReal(starts, lengths) {
  const out = [1];
  varint(BigInt(starts.length), out);
  const doubles = Buffer.alloc(8 * (starts.length + lengths.length));
  [...starts, ...lengths].forEach((v, i) => doubles.writeDoubleLE(v, 8 * i));
  return out.concat(Array.from(doubles));
}
const read = (bytes, offset = 0) => {
  const { starts, lengths } = readNode(Uint8Array.from(bytes), offset);
  return { starts: Array.from(starts), lengths: Array.from(lengths) };
};

test("base64 to bytes, the text's ends trimmed", () => {
  assert.deepEqual(Array.from(decode("AAEC/w==")), [0, 1, 2, 255]);
  assert.deepEqual(Array.from(decode("\n  +/+/\n")), [0xfb, 0xff, 0xbf]);
  assert.deepEqual(Array.from(decode("")), []);
});

test("base64 in parts to the bytes of the whole", () => {
  assert.deepEqual(Array.from(decode(["AAEC", "/w=="])), [0, 1, 2, 255]);
  assert.deepEqual(Array.from(decode(["\n+/+/", "AAEC\n", "AA=="])), [0xfb, 0xff, 0xbf, 0, 1, 2, 0]);
  assert.deepEqual(Array.from(decode([""])), []);
  assert.deepEqual(Array.from(decode([])), []);
});

test("whole wake-ups: bytes worked out by hand", () => {
  // Starts 0, 10, 20, lengths 4: differences 0, 10, 10 as zigzag 0, 20, 20;
  // one run of length 4, three long.
  assert.deepEqual(read([0, 3, 0, 20, 20, 1, 4, 3]), { starts: [0, 10, 20], lengths: [4, 4, 4] });
  // Starts 5 then -3: differences 5 (10) and -8 (15); lengths 1, 1, then a
  // run of 300 (0xAC 0x02), one long.
  assert.deepEqual(read([0, 3, 10, 15, 0, 2, 1, 2, 0xac, 0x02, 1]),
                   { starts: [5, -3, -3], lengths: [1, 1, 300] });
  assert.deepEqual(read([0, 0, 0]), { starts: [], lengths: [] });
});

test("whole wake-ups at every size the encoder takes, zigzag past 2^53", () => {
  // The largest whole start, length or difference of starts it encodes so.
  const top = 2n ** 53n - 1n;
  const cases = [
    // Differences of +-(2^53 - 1): zigzag values near 2^54, which a double
    // holds only to an even number.
    { starts: [top, 0n, -top, 0n], lengths: [top, top, 0n, 1n] },
    { starts: [-top, -top, -1n], lengths: [0n, 2n ** 52n + 1n, 7n] },
    // Each difference about one more byte of varint than the one before.
    { starts: Array.from({ length: 9 }, (_, k) => (k % 2 ? -1n : 1n) * (2n ** BigInt(6 * k) - 1n)),
      lengths: Array.from({ length: 9 }, (_, k) => 2n ** BigInt(6 * k)) },
  ];
  for (const { starts, lengths } of cases) {
    assert.deepEqual(read(encodeWhole(starts, lengths)),
                     { starts: starts.map(Number), lengths: lengths.map(Number) }, String(starts));
  }
});

test("real wake-ups as doubles", () => {
  const starts = [0.5, -1.25, 1e300, -0, 5e-324], lengths = [0.1, 2, 1e-300, 3, Number.MAX_VALUE];
  assert.deepEqual(read(encodeReal(starts, lengths)), { starts, lengths });
});

test("each node read from its own offset", () => {
  const first = encodeReal([1.5], [2]), second = encodeWhole([100n, 90n], [3n, 3n]);
  const bytes = [0xee].concat(first, second);
  assert.deepEqual(read(bytes, 1), { starts: [1.5], lengths: [2] });
  assert.deepEqual(read(bytes, 1 + first.length), { starts: [100, 90], lengths: [3, 3] });
});
