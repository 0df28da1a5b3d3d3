// Occupancy: each row's wake-ups merged, the stretches shared with the
// sender, and the share of each pixel's time they cover at any zoom.

// Intervals sorted by start and merged where they overlap or touch.
// The indices of `starts` in order of start: none when already in order.
function orderOf(starts) {
  for (let i = 1; i < starts.length; ++i) {
    if (starts[i - 1] > starts[i]) return Uint32Array.from(starts.keys()).sort((a, b) => starts[a] - starts[b]);
  }
  return null;
}
function merge(starts, ends, order) {
  const s = new Float64Array(starts.length), e = new Float64Array(starts.length);
  let n = 0;
  for (let k = 0; k < starts.length; ++k) {
    const i = order ? order[k] : k;
    if (n > 0 && starts[i] <= e[n - 1]) {
      if (ends[i] > e[n - 1]) e[n - 1] = ends[i];
    } else { s[n] = starts[i]; e[n] = ends[i]; ++n; }
  }
  return { starts: s.subarray(0, n), ends: e.subarray(0, n) };
}
// The stretches of positive length in both merged sets a and b.
function intersect(a, b, least) {
  const room = a.starts.length + b.starts.length;
  const s = new Float64Array(room), e = new Float64Array(room);
  let i = 0, j = 0, n = 0;
  while (i < a.starts.length && j < b.starts.length) {
    const lo = Math.max(a.starts[i], b.starts[j]), hi = Math.min(a.ends[i], b.ends[j]);
    if (hi > lo && hi - lo >= least) { s[n] = lo; e[n] = hi; ++n; }
    if (a.ends[i] < b.ends[j]) ++i; else ++j;
  }
  return { starts: s.slice(0, n), ends: e.slice(0, n) };
}
// The first index whose value is above t.
function upperBound(values, t) {
  let lo = 0, hi = values.length;
  while (lo < hi) { const mid = (lo + hi) >> 1; if (values[mid] <= t) lo = mid + 1; else hi = mid; }
  return lo;
}
// The first index whose value is at least t.
function lowerBound(values, t) {
  let lo = 0, hi = values.length;
  while (lo < hi) { const mid = (lo + hi) >> 1; if (values[mid] < t) lo = mid + 1; else hi = mid; }
  return lo;
}

// A row's intervals and, for a picture at any zoom, the time they cover
// before each of them (prefix[k]: the length of intervals 0..k-1).
// `given`: the bins of the whole span that the page holds for a document
// beyond its budget, the exact intervals then only from `from` to `exactUntil`.
function makeTrack(merged, from, until, given, exactUntil) {
  const n = merged.starts.length, prefix = new Float64Array(n + 1);
  for (let k = 0; k < n; ++k) prefix[k + 1] = prefix[k] + (merged.ends[k] - merged.starts[k]);
  const track = { starts: merged.starts, ends: merged.ends, prefix, exactUntil: Infinity, from };
  if (given) {
    const width = (until - from) / given.length, sums = new Float64Array(given.length + 1);
    for (let i = 0; i < given.length; ++i) sums[i + 1] = sums[i] + given[i] / 65535 * width;
    Object.assign(track, { exactUntil, binWidth: width, binSums: sums });
  }
  return track;
}
// The first index from `from` on whose value is above t, by steps that
// double from there: cheap for the pixels' edges, each a little further.
function upperBoundFrom(values, t, from) {
  let lo = from, step = 1;
  while (lo + step < values.length && values[lo + step] <= t) { lo += step; step *= 2; }
  let hi = Math.min(values.length, lo + step);
  if (lo < values.length && values[lo] > t) return upperBound(values.subarray(0, lo + 1), t);
  while (lo < hi) { const mid = (lo + hi) >> 1; if (values[mid] <= t) lo = mid + 1; else hi = mid; }
  return lo;
}
// The time the track's exact intervals cover before t; track.hint, the
// index found last, speeds a search further on.
function coveredBefore(track, t) {
  const i = upperBoundFrom(track.starts, t, track.hint || 0);
  track.hint = Math.max(0, i - 1);
  if (i === 0) return 0;
  return track.prefix[i - 1] + Math.min(t, track.ends[i - 1]) - track.starts[i - 1];
}
// The time the held bins say is covered before t, even within a bin.
function binnedBefore(track, t) {
  const x = (t - track.from) / track.binWidth, last = track.binSums.length - 1;
  if (!(x > 0)) return 0;
  if (x >= last) return track.binSums[last];
  const i = Math.floor(x);
  return track.binSums[i] + (track.binSums[i + 1] - track.binSums[i]) * (x - i);
}
// The time covered before t: exactly, or beyond the detail from the bins.
function before(track, t) {
  if (t <= track.exactUntil) return coveredBefore(track, t);
  return coveredBefore(track, track.exactUntil) + binnedBefore(track, t) - binnedBefore(track, track.exactUntil);
}
// coverage()'s differences of the time covered before each pixel's edges,
// for a window within the exact intervals: the same sums as before(), in
// two passes: each edge's interval first (searched on from the edge before
// it), then the sums, whose reads of memory, apart from one another, overlap.
let edges = null;
function exactShares(track, t0, t1, w, px, cover) {
  const { starts, ends, prefix } = track, n = starts.length;
  if (!edges || edges.at.length !== w + 1) edges = { at: new Int32Array(w + 1), t: new Float64Array(w + 1) };
  const { at, t: times } = edges;
  let i = upperBound(starts, t0);
  at[0] = i;
  times[0] = t0;
  for (let p = 0; p < w; ++p) {
    const t = p + 1 === w ? t1 : t0 + (p + 1) * px;
    if (i > 0 && starts[i - 1] > t) i = upperBound(starts, t);
    else {
      // One by one, read in order, for up to 64; further by steps that double.
      const most = Math.min(n, i + 64);
      while (i < most && starts[i] <= t) ++i;
      if (i === most && i < n && starts[i] <= t) {
        let lo = i + 1, hi = lo, step = 1;  // starts[lo - 1] <= t
        while (hi < n && starts[hi] <= t) { lo = hi + 1; hi = lo + step; step *= 2; }
        if (hi > n) hi = n;
        while (lo < hi) { const mid = (lo + hi) >> 1; if (starts[mid] <= t) lo = mid + 1; else hi = mid; }
        i = lo;
      }
    }
    at[p + 1] = i;
    times[p + 1] = t;
  }
  let left = 0;
  for (let e = 0; e <= w; ++e) {
    const k = at[e] - 1, t = times[e];
    const right = k < 0 ? 0 : prefix[k] + Math.min(t, ends[k]) - starts[k];
    if (e > 0) cover[e - 1] = (right - left) / px;
    left = right;
  }
}
// Fills cover[0..w) with the share of each pixel's time the track covers,
// exactly: summed piece by piece where few intervals are in view, else as
// differences of the time covered before each pixel's edges.
function coverage(track, t0, t1, w, cover) {
  cover.fill(0);
  const px = (t1 - t0) / w;
  const i0 = lowerBound(track.ends, t0), i1 = lowerBound(track.starts, t1);
  if (i1 - i0 <= 4 * w && t1 <= track.exactUntil) {
    for (let k = i0; k < i1; ++k) {
      const a = (Math.max(track.starts[k], t0) - t0) / px, b = (Math.min(track.ends[k], t1) - t0) / px;
      for (let p = Math.max(0, Math.floor(a)); p < Math.min(w, Math.ceil(b)); ++p) {
        cover[p] += Math.min(b, p + 1) - Math.max(a, p);
      }
    }
  } else if (t1 <= track.exactUntil && track.starts.length > 0) {
    exactShares(track, t0, t1, w, px, cover);
  } else {
    track.hint = 0;
    let left = before(track, t0);
    for (let p = 0; p < w; ++p) {
      const right = before(track, p + 1 === w ? t1 : t0 + (p + 1) * px);
      cover[p] = (right - left) / px;
      left = right;
    }
  }
  for (let p = 0; p < w; ++p) cover[p] = Math.min(1, Math.max(0, cover[p]));
}

