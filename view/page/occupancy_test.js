// Occupancy: the share of each pixel's time that coverage() gives a row,
// against the same share computed here from its definition (the length of
// the union of the wake-ups within the pixel's time, over that time), on one
// document of overlapping wake-ups out of order, at zooms that take each of
// coverage()'s ways, and, for a page that holds only bins beyond its detail,
// about the detail's edge.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { orderOf, merge, intersect, makeTrack, coverage } =
  require("./load_for_tests.js").loadPage("occupancy.js");

// The document: a wake-up 1 to 4 long in each period of 10 up to 100,000,
// and one in twenty periods a second one 0 to 30 long that overlaps others,
// the lot shuffled; from a fixed seed.
let seed = 12345;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const wakeups = [];
for (let period = 0; period < 10000; ++period) {
  wakeups.push([period * 10 + Math.floor(random() * 7), 1 + Math.floor(random() * 4)]);
  if (period % 20 === 7) wakeups.push([period * 10 + random() * 10, random() * 30]);
}
for (let i = wakeups.length - 1; i > 0; --i) {
  const j = Math.floor(random() * (i + 1));
  [wakeups[i], wakeups[j]] = [wakeups[j], wakeups[i]];
}
const SPAN = [0, 100030];

// The union of `intervals` ([start, length] pairs) within [a, b), by its
// definition: sorted, merged, each piece cut to [a, b).
function unionWithin(intervals, a, b) {
  const sorted = intervals.map(([s, l]) => [s, s + l]).sort((x, y) => x[0] - y[0]);
  let total = 0, lo = -Infinity, hi = -Infinity;
  const close = () => { total += Math.max(0, Math.min(hi, b) - Math.max(lo, a)); };
  for (const [s, e] of sorted) {
    if (s <= hi) { hi = Math.max(hi, e); continue; }
    close();
    [lo, hi] = [s, e];
  }
  close();
  return total;
}
// A row's track as the page makes it (document.js's ready()).
function trackOf(intervals, given, exactUntil) {
  const starts = Float64Array.from(intervals, ([s]) => s);
  const ends = Float64Array.from(intervals, ([s, l]) => s + l);
  return makeTrack(merge(starts, ends, orderOf(starts)), SPAN[0], SPAN[1], given, exactUntil);
}
// What coverage() fills, in a Float32Array as the page's.
function shares(track, t0, t1, w) {
  const cover = new Float32Array(w);
  coverage(track, t0, t1, w, cover);
  return Array.from(cover);
}
function assertClose(got, expected, what) {
  assert.equal(got.length, expected.length, what);
  got.forEach((v, p) => {
    assert.ok(Math.abs(v - expected[p]) <= 1e-6, `${what}: pixel ${p} ${v}, not ${expected[p]}`);
  });
}
const pixels = (t0, t1, w) => Array.from({ length: w }, (_, p) =>
  [t0 + (t1 - t0) * p / w, p + 1 === w ? t1 : t0 + (t1 - t0) * (p + 1) / w]);

// [t0, t1, w]: the whole span (thousands of wake-ups to a pixel's few), a
// hundred wake-ups, a few, a part of one, a pixel's edge on a wake-up's,
// beyond the last wake-up and before the first.
const zooms = [
  [SPAN[0], SPAN[1], 300], [40000, 41000, 250], [40000, 40037.3, 200], [12345.6, 12345.61, 50],
  [0, 100, 100], [100020, 100030, 20], [-50, 5, 11],
];

test("the share of each pixel's time awake, at every zoom", () => {
  const track = trackOf(wakeups);
  for (const [t0, t1, w] of zooms) {
    const expected = pixels(t0, t1, w).map(([a, b]) => Math.min(1, unionWithin(wakeups, a, b) / (b - a)));
    assertClose(shares(track, t0, t1, w), expected, `[${t0}, ${t1}) in ${w}`);
  }
});

test("the same row drawn again, narrower and wider, as a pan would", () => {
  // coverage() keeps a search's place from one call to the next.
  const track = trackOf(wakeups);
  for (const [t0, t1, w] of [[50000, 50500, 100], [20000, 20500, 100], [0, SPAN[1], 40], [60000, 60500, 100]]) {
    const expected = pixels(t0, t1, w).map(([a, b]) => unionWithin(wakeups, a, b) / (b - a));
    assertClose(shares(track, t0, t1, w), expected, `[${t0}, ${t1}) in ${w}`);
  }
});

test("the time shared with the sender, by stretches at least a least length", () => {
  const sender = Array.from({ length: 1000 }, (_, k) => [k * 100, 30]);
  const other = (list) => { const s = Float64Array.from(list, ([a]) => a), e = Float64Array.from(list, ([a, l]) => a + l);
    return merge(s, e, orderOf(s)); };
  for (const least of [0, 2.5]) {
    const shared = intersect(other(wakeups), other(sender), least);
    const track = makeTrack(shared, SPAN[0], SPAN[1]);
    // The stretches by definition: each merged wake-up of the row cut to
    // each of the sender's, those shorter than `least` left out.
    const merged = other(wakeups), stretches = [];
    for (let i = 0; i < merged.starts.length; ++i) {
      for (const [s, l] of sender) {
        const lo = Math.max(merged.starts[i], s), hi = Math.min(merged.ends[i], s + l);
        if (hi > lo && hi - lo >= least) stretches.push([lo, hi - lo]);
      }
    }
    for (const [t0, t1, w] of zooms.slice(0, 3)) {
      const expected = pixels(t0, t1, w).map(([a, b]) => unionWithin(stretches, a, b) / (b - a));
      assertClose(shares(track, t0, t1, w), expected, `least ${least}, [${t0}, ${t1}) in ${w}`);
    }
  }
});

test("beyond the detail, the held bins, each spread evenly over its time", () => {
  // The page holds the wake-ups that start before the detail's end exactly,
  // and 64 bins of the whole span as 16-bit shares: here every share from 0
  // to full, apart from the wake-ups, so that the two cannot be mistaken.
  const until = 50000, bins = 64, width = (SPAN[1] - SPAN[0]) / bins;
  const given = Uint16Array.from({ length: bins }, (_, i) => (i * 7919) % 65536 | (i === 40 ? 65535 : 0));
  const exact = wakeups.filter(([s]) => s < until);
  const track = trackOf(exact, given, until);
  const binned = (a, b) => {
    let total = 0;
    for (let i = 0; i < bins; ++i) {
      const lo = Math.max(a, SPAN[0] + i * width), hi = Math.min(b, SPAN[0] + (i + 1) * width);
      if (hi > lo) total += (hi - lo) * given[i] / 65535;
    }
    return total;
  };
  const expectedOf = (a, b) => Math.min(1, ((a < until ? unionWithin(exact, a, Math.min(b, until)) : 0) +
                                             (b > until ? binned(Math.max(a, until), b) : 0)) / (b - a));
  // A pixel's edge on the detail's end; the end within a pixel; the window
  // wholly beyond it, within one bin and across bins; the whole span; the
  // window ending at the detail's end, and just before it.
  for (const [t0, t1, w] of [[until - 100, until + 100, 200], [until - 10.25, until + 30, 37],
                             [70000, 70100, 50], [60000, 90000, 300], [SPAN[0], SPAN[1], 256],
                             [until - 500, until, 100], [until - 500, until - 1e-3, 100]]) {
    const expected = pixels(t0, t1, w).map(([a, b]) => expectedOf(a, b));
    assertClose(shares(track, t0, t1, w), expected, `[${t0}, ${t1}) in ${w}`);
  }
});
