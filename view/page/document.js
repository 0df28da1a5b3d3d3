// The document: its nodes decoded, the span, the sender and each row made
// ready to draw when first needed; the caption and the note.

// The data in one script element or, on a big page, in several after it.
const bytes = decode([document.getElementById("data"), ...document.querySelectorAll("script.data")]
  .map((e) => e.textContent || ""));
phase("base64");
// The document's nodes, the sender first.
const nodes = meta.nodes.map((n) => Object.assign(n, readNode(bytes, n.offset)));
nodes.sort((a, b) => (b.sender ? 1 : 0) - (a.sender ? 1 : 0));
phase("decoded");
const byKey = new Map();
for (const row of figures.files[0].nodes) byKey.set(row.node, row);
let spanFrom = 0, spanUntil = 0;
for (const n of nodes) {
  for (let i = 0; i < n.starts.length; ++i) {
    spanFrom = Math.min(spanFrom, n.starts[i]);
    spanUntil = Math.max(spanUntil, n.starts[i] + n.lengths[i]);
  }
}
// The span given (--span) ends the axis, as it ends the figures' span.
if (typeof meta.span === "number" && meta.span > spanFrom) spanUntil = meta.span;
// Beyond the budget: each row's bins, awake and shared, as 16-bit shares.
const limited = meta.limited || null;
if (limited) {
  spanFrom = limited.spanFrom;
  spanUntil = limited.spanUntil;
  // A row holds as many bins as its share of the budget, none past its
  // wake-ups (binCount; limited.bins, the most, on pages made before it).
  let fewest = limited.bins, most = 0;
  for (const n of nodes) {
    const count = typeof n.binCount === "number" ? n.binCount : limited.bins;
    if (count > 0) fewest = Math.min(fewest, count);
    most = Math.max(most, count);
    const view = new DataView(bytes.buffer, n.bins, 4 * count);
    n.awakeBins = new Uint16Array(count);
    n.sharedBins = new Uint16Array(count);
    for (let i = 0; i < count; ++i) {
      n.awakeBins[i] = view.getUint16(2 * i, true);
      n.sharedBins[i] = view.getUint16(2 * (count + i), true);
    }
  }
  // The widest of the rows' bins, which the picture names.
  limited.binWidth = (spanUntil - spanFrom) / fewest;
  limited.most = most;
}
if (!(spanUntil > spanFrom)) spanUntil = spanFrom + Math.max(1, Math.abs(spanFrom) * 1e-6);
const sender = nodes.find((n) => n.sender);
// A row made ready to draw and hover, when first needed: its wake-ups
// merged and in order of start, the stretches it shares with the sender,
// its meetings and the tracks drawn of them.
function ready(n) {
  if (n.track) return n;
  const ends = new Float64Array(n.starts.length);
  for (let i = 0; i < ends.length; ++i) ends[i] = n.starts[i] + n.lengths[i];
  const order = orderOf(n.starts);
  n.merged = merge(n.starts, ends, order);
  // The wake-ups in order of start, for the pointer.
  n.byStart = order ? { starts: Float64Array.from(order, (i) => n.starts[i]), lengths: Float64Array.from(order, (i) => n.lengths[i]) }
                    : { starts: n.starts, lengths: n.lengths };
  const other = sender && n !== sender ? ready(sender).merged : null;
  n.shared = other ? intersect(n.merged, other, 0) : null;
  n.meetings = n.shared && meta.minOverlap > 0 ? intersect(n.merged, other, meta.minOverlap) : n.shared;
  if (limited) {
    n.track = makeTrack(n.merged, spanFrom, spanUntil, n.awakeBins, limited.detailUntil);
    n.sharedTrack = n.sender ? null
      : makeTrack(n.meetings || { starts: new Float64Array(0), ends: new Float64Array(0) },
                  spanFrom, spanUntil, n.sharedBins, limited.detailUntil);
  } else {
    n.track = makeTrack(n.merged, spanFrom, spanUntil);
    n.sharedTrack = n.meetings ? makeTrack(n.meetings, spanFrom, spanUntil) : null;
  }
  return n;
}
for (const n of nodes) {
  const row = byKey.get(n.key);
  n.firstMeeting = row && row.first_meeting !== null ? row.first_meeting : null;
}
phase("tracks");
document.getElementById("caption").textContent =
  "Nodes " + nodes.length + ", " + meta.wakeups.toLocaleString("en") + " wake-ups of " + meta.name +
  ". Each pixel of a row is a bar as tall as the share of its time the node is awake (a 10% row a tenth" +
  " of the full height; a receiver's blue, the sender's rust, orange in the dark theme) and, at its foot, as tall as its own share, the time it" +
  " spends with the sender (green)" + (meta.minOverlap > 0 ? " in stretches at least " + meta.minOverlap + " long" : "") +
  "; zoomed in, a wake-up is a bar of full height. A tick marks each node's first meeting.";
if (limited) {
  document.getElementById("note").textContent =
    "This document holds " + meta.wakeups.toLocaleString("en") + " wake-ups, more than the page holds in full (" +
    limited.held.toLocaleString("en") + "): every wake-up only from " + label(spanFrom) + " to " +
    label(limited.detailUntil) + ", where each is drawn and can be hovered; beyond, each row's averages over " +
    (limited.most > 0 ? "up to " + limited.most.toLocaleString("en") + " bins of the span (no more than its wake-ups)"
                      : "none of the span, for so many rows leave none of the budget to any") + ", marked on the picture.";
}
if (nodes.length === 0) document.getElementById("note").textContent = "The document has no nodes: there is nothing to draw.";
