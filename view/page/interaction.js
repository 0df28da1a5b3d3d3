// Interaction: the overview, zoom and pan by wheel, drag and keys, the
// theme's switch, the tip over a wake-up, the cursor, markers and the
// selection with its figures.

// A click or drag on the overview centres the window there; the drag holds
// the pointer, wherever it goes, until it is let go.
function centreAt(clientX) {
  const x = clientX - overview.getBoundingClientRect().left;
  const t = spanFrom + Math.min(1, Math.max(0, (x - LABEL) / plotWidth())) * (spanUntil - spanFrom), half = (t1 - t0) / 2;
  setWindow(t - half, t + half);
}
overview.addEventListener("pointerdown", (e) => {
  if (e.button !== 0) return;
  overview.setPointerCapture(e.pointerId);
  centreAt(e.clientX);
});
overview.addEventListener("pointermove", (e) => { if (overview.hasPointerCapture(e.pointerId)) centreAt(e.clientX); });

// Zoom about a time, pan by a share of the window, within the span's reach.
function setWindow(a, b) {
  [t0, t1] = clampWindow(a, b, spanFrom, spanUntil);
  keepInAddress();
  tip.style.display = "none";  // what was under the pointer has moved
  draw();
}
function zoom(factor, about) {
  setWindow(about - (about - t0) / factor, about + (t1 - about) / factor);
}
function pan(share) { const d = (t1 - t0) * share; setWindow(t0 + d, t1 + d); }
function timeAt(x) { return t0 + (x - LABEL) / plotWidth() * (t1 - t0); }

// The wheel scrolls the rows (and then the page); with Ctrl (and a pinch)
// it zooms about the pointer in proportion to the gesture, e times for a
// step of 100; a sideways swipe pans.
canvas.addEventListener("wheel", (e) => {
  const unit = e.deltaMode === 1 ? 33 : e.deltaMode === 2 ? 600 : 1;
  if (e.ctrlKey) {
    e.preventDefault();
    const about = e.offsetX >= LABEL ? timeAt(e.offsetX) : (t0 + t1) / 2;
    zoom(wheelZoom(e.deltaY, e.deltaMode), about);
  } else if (Math.abs(e.deltaX) > Math.abs(e.deltaY)) {
    e.preventDefault();
    pan(e.deltaX * unit / plotWidth());
  }
}, { passive: false });
view.addEventListener("scroll", () => { tip.style.display = "none"; draw(); });
let drag = null;
canvas.addEventListener("mousedown", (e) => {
  if (e.shiftKey && e.offsetX >= LABEL) { selecting = timeAt(e.offsetX); selection = [selecting, selecting]; return; }
  drag = { x: e.clientX, t0, t1 };
  canvas.classList.add("dragging");
});
window.addEventListener("mouseup", () => {
  if (selecting !== null) { selecting = null; showSelection(); }
  drag = null;
  canvas.classList.remove("dragging");
});
window.addEventListener("mousemove", (e) => {
  if (selecting !== null) {
    const t = timeAt(e.clientX - canvas.getBoundingClientRect().left);
    selection = [Math.min(selecting, t), Math.max(selecting, t)];
    placeMarks();
    return;
  }
  if (!drag) return;
  const d = (e.clientX - drag.x) / plotWidth() * (drag.t1 - drag.t0);
  setWindow(drag.t0 - d, drag.t1 - d);
});
// Touch: one finger pans, two zoom about their middle as far as they spread
// (and pan as it moves); the rows still scroll by a finger up or down.
canvas.style.touchAction = "pan-y";
/** @type {Map<number, number>} */
const touching = new Map();  // each finger's clientX
let pinch = null;
function startTouches() {
  const xs = Array.from(touching.values());
  const left = canvas.getBoundingClientRect().left;
  pinch = { xs, t0, t1, at: xs.map((x) => timeAt(x - left)) };
}
canvas.addEventListener("pointerdown", (e) => {
  if (e.pointerType !== "touch" || touching.size >= 2) return;
  canvas.setPointerCapture(e.pointerId);
  touching.set(e.pointerId, e.clientX);
  startTouches();
});
canvas.addEventListener("pointermove", (e) => {
  if (!touching.has(e.pointerId) || !pinch) return;
  touching.set(e.pointerId, e.clientX);
  const xs = Array.from(touching.values()), left = canvas.getBoundingClientRect().left, w = plotWidth();
  if (xs.length === 2 && pinch.xs.length === 2) {
    // The times first under the fingers stay under them.
    const x0 = xs[0] - left - LABEL, x1 = xs[1] - left - LABEL;
    if (Math.abs(x1 - x0) < 4) return;
    const perPixel = (pinch.at[1] - pinch.at[0]) / (x1 - x0);
    if (!(perPixel > 0)) return;
    setWindow(pinch.at[0] - x0 * perPixel, pinch.at[0] + (w - x0) * perPixel);
  } else if (xs.length === 1 && pinch.xs.length === 1) {
    const d = (xs[0] - pinch.xs[0]) / w * (pinch.t1 - pinch.t0);
    setWindow(pinch.t0 - d, pinch.t1 - d);
  }
});
for (const end of ["pointerup", "pointercancel"]) {
  canvas.addEventListener(end, (/** @type {PointerEvent} */ e) => {
    if (!touching.delete(e.pointerId)) return;
    if (touching.size) startTouches(); else pinch = null;
  });
}
// The keys, wherever the focus is but a field to type in: none in the
// filter's fields, and none with Ctrl, Alt or Meta, which are the browser's.
function typing(target) {
  const el = /** @type {HTMLElement} */ (target);
  return !!el && (el.isContentEditable || ["INPUT", "SELECT", "TEXTAREA"].includes(el.tagName));
}
document.addEventListener("keydown", (e) => {
  if (typing(e.target) || e.ctrlKey || e.metaKey || e.altKey) return;
  const inward = () => zoom(ZOOM, cursorT !== null ? cursorT : (t0 + t1) / 2);
  const outward = () => zoom(1 / ZOOM, cursorT !== null ? cursorT : (t0 + t1) / 2);
  const keys = { ArrowLeft: () => pan(-0.1), ArrowRight: () => pan(0.1), a: () => pan(-0.1), d: () => pan(0.1),
                 "+": inward, "=": inward, w: inward, "-": outward, s: outward,
                 "0": () => setWindow(spanFrom, spanUntil), m: addMarker, Escape: clearMarks,
                 ",": () => stepCursor(-1), ".": () => stepCursor(1), "<": () => stepCursor(-0.1), ">": () => stepCursor(0.1),
                 "[": () => selectEnd(true), "]": () => selectEnd(false), Backspace: dropMarker, Delete: dropMarker,
                 p: savePng, v: saveSvg, t: toggleTheme,
                 "?": () => { const k = document.getElementById("keys"); k.hidden = !k.hidden; } };
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (keys[key]) { e.preventDefault(); keys[key](); }
});
document.getElementById("zoom-in").onclick = () => zoom(ZOOM, (t0 + t1) / 2);
document.getElementById("zoom-out").onclick = () => zoom(1 / ZOOM, (t0 + t1) / 2);
document.getElementById("reset").onclick = () => setWindow(spanFrom, spanUntil);
// Dark or light, chosen (and kept in the address) or as the system says.
function toggleTheme() {
  themeName = ramps.name === "dark" ? "light" : "dark";
  applyTheme();
  draw();
  keepInAddress();
}
document.getElementById("theme").onclick = toggleTheme;
darkQuery.addEventListener("change", () => { if (themeName === null) { applyTheme(); draw(); } });
// The figure's field (a time or a duty cycle) only when a choice asks for it.
const showLater = () => { document.getElementById("later").hidden = !["later", "duty"].includes(field("which").value); };
document.getElementById("which").addEventListener("input", showLater);

// The wake-up of a row nearest t within `slack`: every one that reaches
// back to t - slack is searched, by the largest end up to each.
function nearest(n, t, slack) {
  const { starts, lengths } = n.byStart;
  if (!n.reach) {
    n.reach = new Float64Array(starts.length);
    for (let k = 0, most = -Infinity; k < starts.length; ++k) n.reach[k] = most = Math.max(most, starts[k] + lengths[k]);
  }
  let best = -1, gap = Infinity;
  const scan = (k) => {
    const a = starts[k], b = a + lengths[k];
    const d = t < a ? a - t : t > b ? t - b : 0;
    if (d < gap) { gap = d; best = k; }
  };
  const at = lowerBound(starts, t - slack);
  for (let k = at; k < starts.length && starts[k] <= t + slack; ++k) scan(k);
  for (let k = at - 1; k >= 0 && n.reach[k] >= t - slack; --k) scan(k);
  return gap <= slack ? best : -1;
}
// Hovering a wake-up: its node, start, end, length and the time it shares.
function describe(x, y) {
  const row = rowAt(y);
  if (!row) return null;
  if (x < LABEL) return row.n.key + (row.n.sender ? " (sender)" : "");  // the whole key
  const n = ready(row.n), t = timeAt(x), best = nearest(n, t, 2 * (t1 - t0) / plotWidth());
  if (best < 0) return null;
  const a = n.byStart.starts[best], length = n.byStart.lengths[best], b = a + length;
  const lines = [n.key + (n.sender ? " (sender)" : ""), "start " + label(a), "length " + label(length), "end " + label(b)];
  if (n.shared) {
    const parts = [];
    for (let k = Math.max(0, lowerBound(n.shared.ends, a)); k < n.shared.starts.length && n.shared.starts[k] < b; ++k) {
      const lo = Math.max(a, n.shared.starts[k]), hi = Math.min(b, n.shared.ends[k]);
      if (hi > lo) parts.push("[" + label(lo) + ", " + label(hi) + ")");
    }
    lines.push(parts.length ? "shared with the sender " + parts.join(" ") : "nothing shared with the sender");
  }
  return lines.join("\n");
}
canvas.addEventListener("mousemove", (e) => {
  cursorT = e.offsetX >= LABEL ? timeAt(e.offsetX) : null;
  placeMarks();
  if (drag || selecting !== null) return;
  const text = describe(e.offsetX, e.offsetY);
  tip.style.display = text ? "block" : "none";
  if (text) {
    tip.textContent = text;
    tip.style.left = Math.min(e.offsetX + 14, size.w - 220) + "px";
    tip.style.top = (e.offsetY + view.scrollTop + 14) + "px";
  }
});
canvas.addEventListener("mouseleave", () => { tip.style.display = "none"; cursorT = null; placeMarks(); });
// The cursor (a line across the rows with its time), the selected time
// range and the markers, drawn over the canvas without redrawing it; times
// read to the pixel's precision.
let cursorT = null, selection = null, selecting = null;
/** @type {{t: number, el: HTMLElement}[]} */
const markers = [];
function xOf(t) { return LABEL + axisShare(t, t0, t1) * plotWidth(); }
function readTime(t) { return atPixel(t, (t1 - t0) / plotWidth()); }
function placeLine(el, t, width) {
  const x = xOf(t), shown = t !== null && x >= LABEL && x <= LABEL + plotWidth();
  el.hidden = !shown;
  if (shown) Object.assign(el.style, { left: (x - width / 2) + "px", height: size.h + "px" });
  return shown ? x : null;
}
// Each marker's time and, from the second on in time, the time since the
// one before; with the place of each in time.
function markerLabels() {
  const sorted = markers.map((m) => m.t).sort((a, b) => a - b), place = new Map();
  sorted.forEach((t, i) => { if (!place.has(t)) place.set(t, i); });
  const labels = markers.map((m) => {
    const i = place.get(m.t);
    return readTime(m.t) + (i > 0 ? " (+" + readTime(m.t - sorted[i - 1]) + ")" : "");
  });
  return { labels, sorted, place };
}
function placeMarks() {
  const marks = document.getElementById("marks"), w = plotWidth();
  marks.style.top = view.scrollTop + "px";
  const x = placeLine(document.getElementById("cursor"), cursorT, 1);
  const stamp = document.getElementById("cursor-time");
  stamp.hidden = x === null;
  if (x !== null) { stamp.textContent = readTime(cursorT); stamp.style.left = Math.min(x + 2, LABEL + w - 90) + "px"; }
  const box = document.getElementById("selection");
  box.hidden = !selection || !(selection[1] > t0 && selection[0] < t1);
  if (!box.hidden) {
    const a = Math.max(LABEL, xOf(selection[0])), b = Math.min(LABEL + w, xOf(selection[1]));
    Object.assign(box.style, { left: a + "px", top: AXIS + "px", width: Math.max(1, b - a) + "px", height: (size.h - AXIS) + "px" });
  }
  const { labels, sorted, place } = markerLabels();
  markers.forEach((m, i) => {
    if (placeLine(m.el, m.t, 2) === null) return;  // unchanged text and place left alone: markers may be many
    const text = /** @type {HTMLElement} */ (m.el.firstChild), top = (12 * (place.get(m.t) % 2)) + "px";
    if (m.el.title !== "marker at " + labels[i]) { text.textContent = labels[i]; m.el.title = "marker at " + labels[i]; }
    if (text.style.top !== top) text.style.top = top;  // above the ticks' labels, a line apart from the neighbours in time
  });
  const said = "timeline of " + shownRows.length + " rows from " + readTime(t0) + " to " + readTime(t1) + "; ? lists the keys";
  if (canvas.getAttribute("aria-label") !== said) canvas.setAttribute("aria-label", said);
  document.getElementById("apart").textContent = sorted.length >= 2
    ? " (markers " + readTime(sorted[0]) + " to " + readTime(sorted[sorted.length - 1]) + ", " + readTime(sorted[sorted.length - 1] - sorted[0]) + " apart)" : "";
}
// A time the keys act at: the cursor's, or the window's middle.
function keyTime() { return cursorT !== null ? cursorT : (t0 + t1) / 2; }
// The cursor moved by `share` of the window (shown first at its middle),
// the window following it past either end.
function stepCursor(share) {
  if (cursorT === null || cursorT < t0 || cursorT > t1) { cursorT = (t0 + t1) / 2; placeMarks(); return; }
  cursorT += share * (t1 - t0) / 50;
  if (cursorT < t0) pan((cursorT - t0) / (t1 - t0));
  else if (cursorT > t1) pan((cursorT - t1) / (t1 - t0));
  cursorT = Math.min(Math.max(cursorT, t0), t1);
  placeMarks();
}
// A marker (at the cursor, or the window's middle), as many as are put;
// one at a time already marked is taken away instead.
function putMarker(t) {
  const el = document.createElement("div");
  el.className = "marker";
  el.appendChild(document.createElement("span"));
  document.getElementById("marks").appendChild(el);
  markers.push({ t, el });
}
function addMarker() {
  const t = keyTime(), at = markers.findIndex((m) => m.t === t);
  if (at >= 0) { markers.splice(at, 1)[0].el.remove(); placeMarks(); keepInAddress(); announce("marker at " + readTime(t) + " taken away"); return; }
  putMarker(t);
  placeMarks();
  keepInAddress();
  announce("marker at " + markerLabels().labels[markers.length - 1]);
}
function dropMarker() {
  if (!markers.length) return;
  const m = markers.pop();
  m.el.remove();
  placeMarks();
  keepInAddress();
  announce("marker at " + readTime(m.t) + " taken away");
}
// The markers an address holds, in place of those shown.
function setMarkers(times) {
  while (markers.length) markers.pop().el.remove();
  for (const t of times) putMarker(t);
}
function clearMarks() {
  while (markers.length) markers.pop().el.remove();
  selection = null;
  half = null;
  document.getElementById("selected").textContent = "";
  placeMarks();
  keepInAddress();
  announce("selection and markers cleared");
}
// The selection by keys: [ its start and ] its end at the cursor (or the
// window's middle), the other end the selection's own, or the other key's.
/** @type {{t: number, start: boolean} | null} */
let half = null;
function selectEnd(start) {
  const t = keyTime();
  const other = selection ? selection[start ? 1 : 0] : half && half.start !== start ? half.t : null;
  half = null;
  if (other !== null && (start ? t < other : t > other)) {
    selection = start ? [t, other] : [other, t];
    showSelection();
  } else {
    half = { t, start };
    announce("the selection " + (start ? "starts" : "ends") + " at " + readTime(t) + ": " + (start ? "]" : "[") + " for its " + (start ? "end" : "start"));
  }
}
// What the page says to a screen reader, politely.
const announcer = document.body.appendChild(document.createElement("div"));
announcer.id = "announce";
announcer.setAttribute("aria-live", "polite");
announcer.setAttribute("role", "status");
Object.assign(announcer.style, { position: "absolute", width: "1px", height: "1px", overflow: "hidden", clipPath: "inset(50%)", whiteSpace: "nowrap" });
function announce(text) { announcer.textContent = text; }
// Each row's figures over [a, b], by the table's definitions within it:
// the time awake; the duty cycle, awake time over the part of [a, b] from 0
// to the node's last end (the table's [0, last end] for the whole span);
// the time in meetings; the meetings, its wake-ups as its arrays hold them
// that overlap a meeting within [a, b]; and the first meeting there. The
// last two unknown where the page holds only averages.
function figuresOver(n, a, b) {
  ready(n);
  const span = (x) => before(x, b) - before(x, a);
  const last = n.merged.ends.length ? n.merged.ends[n.merged.ends.length - 1] : 0;
  const from = Math.max(a, 0), until = Math.min(b, last);
  const row = { node: n.key, awake: span(n.track), duty_cycle: until > from ? (before(n.track, until) - before(n.track, from)) / (until - from) : 0,
                in_meetings: null, meetings: null, first_meeting: null };
  const m = n.sharedTrack;
  if (m) {
    row.in_meetings = span(m);
    if (b <= m.exactUntil) {
      const i0 = upperBound(m.ends, a), i1 = lowerBound(m.starts, b);
      row.meetings = wakeupsMeeting(n.byStart, m, a, b);
      row.first_meeting = i1 > i0 ? Math.max(a, m.starts[i0]) : null;
    }
  }
  return row;
}
// How many of the wake-ups (in order of start) overlap, within [a, b], one
// of the merged meetings m: by an intersection of positive length.
function wakeupsMeeting(wakeups, m, a, b) {
  let count = 0;
  for (let k = 0; k < wakeups.starts.length && wakeups.starts[k] < b; ++k) {
    const lo = Math.max(a, wakeups.starts[k]), hi = Math.min(b, wakeups.starts[k] + wakeups.lengths[k]);
    if (!(hi > lo)) continue;
    const i = upperBound(m.ends, lo);  // the first meeting ending after lo
    if (i < m.starts.length && m.starts[i] < hi) ++count;
  }
  return count;
}
// The selection's table: a row of figures for each row of the timeline,
// the sender's first, drawn as it comes into view in a box of its own (the
// rows above and below stood for by empty rows of their height), each row's
// figures worked out when first drawn and kept until the selection or the
// rows change.
const SELECTION_MARGIN = 40;
/** @type {{rows: any[], figures: any[], columns: string[], a: number, b: number,
 *          box: HTMLElement, body: HTMLElement, head: HTMLElement, height: number, from: number, to: number} | null} */
let selectionTable = null;
// The figures of the selection's row i, worked out once.
function selectedFigures(i) {
  const s = selectionTable;
  if (!s.figures[i]) s.figures[i] = figuresOver(s.rows[i], s.a, s.b);
  return s.figures[i];
}
// A figure as the selection's table shows it.
function selectedCell(v) { return v === null ? "-" : typeof v === "number" ? label(v) : v; }
// Every row of the selection's table, drawn or not, as it shows them: for
// tests and the curious, an object of column to text each.
function selectionRows() {
  if (!selectionTable) return [];
  return selectionTable.rows.map((n, i) => {
    const row = selectedFigures(i);
    return Object.fromEntries(selectionTable.columns.map((c) => [c, selectedCell(row[c])]));
  });
}
function showSelectedRows() {
  const s = selectionTable;
  if (!s) return;
  const count = s.rows.length;
  if (s.height === 0) {
    s.body.replaceChildren(selectedRow(0));
    s.height = s.body.firstElementChild.getBoundingClientRect().height || 20;
  }
  const top = Math.max(0, s.box.scrollTop - s.head.getBoundingClientRect().height);
  const from = Math.min(count, Math.max(0, Math.floor(top / s.height) - SELECTION_MARGIN));
  const to = Math.min(count, Math.ceil((top + (s.box.clientHeight || 600)) / s.height) + SELECTION_MARGIN);
  if (from === s.from && to === s.to) return;
  s.from = from;
  s.to = to;
  const shown = [];
  const gap = (rows) => {
    const tr = document.createElement("tr"), td = tr.appendChild(document.createElement("td"));
    tr.className = "gap";
    tr.setAttribute("aria-hidden", "true");
    td.colSpan = s.columns.length;
    td.style.height = rows * s.height + "px";
    return tr;
  };
  if (from > 0) shown.push(gap(from));
  for (let i = from; i < to; ++i) shown.push(selectedRow(i));
  if (to < count) shown.push(gap(count - to));
  s.body.replaceChildren(...shown);
}
function selectedRow(i) {
  const row = selectedFigures(i), tr = document.createElement("tr");
  for (const c of selectionTable.columns) tr.appendChild(document.createElement("td")).textContent = selectedCell(row[c]);
  return tr;
}
function showSelection() {
  const box = document.getElementById("selected");
  box.textContent = "";
  selectionTable = null;
  // Within the span, whether dragged past its ends or read from an address.
  if (selection) selection = [Math.max(selection[0], spanFrom), Math.min(selection[1], spanUntil)];
  if (!selection || !(selection[1] > selection[0])) { selection = null; placeMarks(); return; }
  const [a, b] = selection, rows = (sender ? [sender] : []).concat(shownRows);
  const head = document.createElement("p");
  const said = "The selection from " + label(a) + " to " + label(b) + " (" + label(b - a) + " long)";
  head.textContent = said + ": each row's figures over it, as the table's below are over the" +
    " whole span: awake, its duty_cycle over the part from 0 to the node's last end, in_meetings the time in" +
    " meetings, meetings its wake-ups that overlap one (as the table counts them), first_meeting the start of" +
    " the first in it." + (typeof meta.span === "number" ? " The selection ends within --span " + label(meta.span) +
    "; the table's figures but energy and mean_power run past it." : "");
  const scroller = document.createElement("div");
  scroller.id = "selection-box";
  Object.assign(scroller.style, { maxHeight: "24em", overflowY: "auto" });
  const table = scroller.appendChild(document.createElement("table"));
  table.id = "selection-figures";
  const thead = table.appendChild(document.createElement("thead"));
  const body = table.appendChild(document.createElement("tbody"));
  selectionTable = { rows, figures: new Array(rows.length), columns: [], a, b, box: scroller, body, head: thead, height: 0, from: -1, to: -1 };
  selectionTable.columns = Object.keys(rows.length ? selectedFigures(0) : { node: "" });
  thead.appendChild(document.createElement("tr")).append(
    ...selectionTable.columns.map((c) => { const th = document.createElement("th"); th.textContent = c; return th; }));
  box.append(head, scroller);
  if (rows.length) showSelectedRows();
  scroller.addEventListener("scroll", showSelectedRows, { passive: true });
  placeMarks();
  keepInAddress();
  if (!restoring) announce(said + ", " + rows.length + " rows' figures below");
}
