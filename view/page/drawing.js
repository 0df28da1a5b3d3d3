// Layout and drawing: the rows in view, the themes' colours, each row's
// bar and meeting band, the labels, the axis and the overview.

const canvas = /** @type {HTMLCanvasElement} */ (document.getElementById("canvas")), view = document.getElementById("view");
const spacer = document.getElementById("spacer"), tip = document.getElementById("tip");
const ctx = canvas.getContext("2d");
let t0 = spanFrom, t1 = spanUntil, highlight = null;
// The rows in view: the sender pinned at the top, then those the filter
// keeps, scrolled by the view; the time axis pinned above them.
let shownRows = nodes.filter((n) => !n.sender), firstRow = 0;
const pinned = sender ? 1 : 0;
// The canvas's size in CSS pixels; it holds `dpr` device pixels to each.
const size = { w: 600, h: AXIS, dpr: 1 };
function plotWidth() { return size.w - LABEL - RIGHT; }
function fittingRows() { return Math.max(3, Math.floor((window.innerHeight * 0.75 - AXIS) / ROW) - pinned); }
function layout() {
  const rows = Math.min(shownRows.length, fittingRows());
  size.h = AXIS + (pinned + rows) * ROW;
  spacer.style.height = (shownRows.length - rows) * ROW + "px";
  view.style.height = size.h + "px";
  size.w = Math.max(600, view.clientWidth);  // within the scroll bar
  size.dpr = Math.max(1, window.devicePixelRatio || 1);
  canvas.width = Math.round(size.w * size.dpr);
  canvas.height = Math.round(size.h * size.dpr);
  canvas.style.width = size.w + "px";
  canvas.style.height = size.h + "px";
}
// The rows drawn, each with its top line in the canvas.
function rowsInView() {
  const rows = Math.floor((size.h - AXIS) / ROW) - pinned;
  firstRow = Math.max(0, Math.min(Math.floor(view.scrollTop / ROW), shownRows.length - rows));
  const drawn = sender ? [{ n: sender, y: AXIS }] : [];
  for (let r = 0; r < rows && firstRow + r < shownRows.length; ++r) {
    drawn.push({ n: shownRows[firstRow + r], y: AXIS + (pinned + r) * ROW });
  }
  return drawn;
}
// The row at canvas line y, or null.
function rowAt(y) {
  return rowsInView().find((d) => y >= d.y && y < d.y + ROW) || null;
}

// Every colour the page paints, one table per theme: its style reads them
// as CSS variables, the picture as they are. The bars' hues, one a role
// (a receiver, the sender, a receiver's time with the sender), are
// roleColours()'s.
const THEMES = {
  light: {
    ground: "#ffffff", text: "#222222", muted: "#495057", rule: "#dee2e6", panel: "#f8f9fa", head: "#f1f3f5",
    senderGround: "#fdeccf", highlight: "#e7f5ff", focus: "#1864ab", axis: "#868e96", tick: "#212529",
    edge: "#a61e4d", band: "#f1f3f5", cursor: "#495057", marker: "#e8590c", selection: "#4dabf72e",
    selectionEdge: "#1c7ed6", window: "#1864ab", shade: "#868e9655", shadow: "#00000033",
  },
  dark: {
    ground: "#1a1d21", text: "#e9ecef", muted: "#adb5bd", rule: "#373a40", panel: "#25282c", head: "#2c2f33",
    senderGround: "#342818", highlight: "#182c40", focus: "#74c0fc", axis: "#909296", tick: "#f8f9fa",
    edge: "#f783ac", band: "#2c2f33", cursor: "#ced4da", marker: "#ff922b", selection: "#4dabf733",
    selectionEdge: "#74c0fc", window: "#74c0fc", shade: "#90929655", shadow: "#00000099",
  },
};
function rgbOf(hex) { return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)); }
function css(rgb) { return "rgb(" + rgb.join(",") + ")"; }
let theme = null, themeName = null, ramps = null;  // themeName: the one chosen, or null to follow the system
const darkQuery = window.matchMedia("(prefers-color-scheme: dark)");
function applyTheme() {
  const name = themeName || (darkQuery.matches ? "dark" : "light"), roles = roleColours(name);
  theme = THEMES[name];
  ramps = { awake: rgbOf(roles.receiver), sender: rgbOf(roles.sender), shared: rgbOf(roles.meeting), name, words: {} };
  for (const which of ["awake", "sender", "shared"]) ramps.words[which] = word(ramps[which]);
  const root = document.documentElement;
  for (const [key, value] of Object.entries(theme)) if (typeof value === "string") root.style.setProperty("--" + key, value);
  root.style.colorScheme = name;  // the form controls and scroll bars too
  const button = document.getElementById("theme");
  button.textContent = name === "dark" ? "light" : "dark";
  button.setAttribute("aria-pressed", String(name === "dark"));
  legend();
}
// The device lines of a bar `lines` high that show a share of a pixel's
// time: at least one for any time at all.
function heightOf(share, lines) { return share <= 0 ? 0 : Math.max(1, Math.round(share * lines)); }
function legend() {
  const box = document.getElementById("legend");
  box.textContent = "";
  const swatch = (colour, text) => {
    const i = box.appendChild(document.createElement("i"));
    i.style.background = css(colour);
    box.appendChild(document.createTextNode(text));
  };
  box.appendChild(document.createTextNode("A bar's height is the share of each pixel's time the node is awake" +
    " (full: all of it, a tenth high: a tenth of it), and at its foot, as tall as its own share, the time it spends" +
    " with the sender: "));
  swatch(ramps.awake, " a receiver awake, ");
  swatch(ramps.shared, " with the sender, ");
  swatch(ramps.sender, " the sender awake; zoomed in, each wake-up is a bar of full height: ");
  const sample = box.appendChild(document.createElement("canvas")), dpr = Math.max(1, window.devicePixelRatio || 1);
  sample.id = "sample";
  sample.width = Math.round(SAMPLE * dpr);
  sample.height = Math.round(ROW * dpr);
  const g = sample.getContext("2d");
  g.scale(dpr, dpr);
  drawSample(g, 0, 0);
}
// A receiver's pixels as a row draws them, at (x, y): SAMPLE wide, awake
// all, a half, a tenth of the time, with the sender in part of each.
const SAMPLE = 30;
function drawSample(g, x, y) {
  g.fillStyle = theme.ground;
  g.fillRect(x, y, SAMPLE, ROW);
  [[1, 0.5], [0.5, 0.2], [0.1, 0.1]].forEach(([awake, met], k) => {
    g.fillStyle = css(ramps.awake);
    g.fillRect(x + 10 * k + 1, y + BAR_TOP + BAR * (1 - awake), 8, BAR * awake);
    g.fillStyle = css(ramps.shared);
    g.fillRect(x + 10 * k + 1, y + BAR_TOP + BAR * (1 - met), 8, BAR * met);
  });
}

let image = null, pixels = null, shownTicks = [];
// A colour as the canvas's 32-bit RGBA word (little-endian: A B G R).
function word(rgb) { return (255 << 24 | rgb[2] << 16 | rgb[1] << 8 | rgb[0]) >>> 0; }
function rgbOfWord(w) { return [w & 255, (w >>> 8) & 255, (w >>> 16) & 255]; }
// The lines of a row's bar, from its top. Its foot at BAR_TOP + BAR.
const BAR_TOP = 2, BAR = 12;
// Paints row n's bar, a line at a time, through put(line0, line1, colours):
// w columns, `dpr` to a CSS pixel; in each column the share of its time
// awake as a height from the foot, of it the share with the sender as its
// own height from the foot, the rest the row's ground.
let buffers = null;
function paintRow(n, ground, w, dpr, put) {
  const lines = Math.round(BAR * dpr);
  if (!buffers || buffers.w !== w || buffers.lines !== lines) {
    buffers = { w, lines, cover: new Float32Array(w), awake: new Uint8Array(w), met: new Uint8Array(w), line: new Uint32Array(w) };
  }
  const { cover, awake, met, line } = buffers, base = word(ground);
  coverage(n.track, t0, t1, w, cover);
  for (let p = 0; p < w; ++p) awake[p] = heightOf(cover[p], lines);
  met.fill(0);
  if (n.sharedTrack) {
    coverage(n.sharedTrack, t0, t1, w, cover);
    for (let p = 0; p < w; ++p) met[p] = Math.min(awake[p], heightOf(cover[p], lines));
  }
  const bar = ramps.words[n.sender ? "sender" : "awake"], shared = ramps.words.shared;
  for (let l = 0; l < lines; ++l) {
    const above = lines - l;  // lines from this one to the foot, this one included
    for (let p = 0; p < w; ++p) line[p] = met[p] >= above ? shared : awake[p] >= above ? bar : base;
    put(BAR_TOP + l / dpr, BAR_TOP + (l + 1) / dpr, line);
  }
}
// The ground of row n.
function groundOf(n) { return rgbOf(n.sender ? theme.senderGround : n === highlight ? theme.highlight : theme.ground); }
function drawRows(drawn, w) {
  // In device pixels: the plot's columns and lines.
  const dpr = size.dpr, lines = Math.round((size.h - AXIS) * dpr);
  w = Math.round(w * dpr);
  if (lines <= 0 || w <= 0) return;
  if (!image || image.width !== w || image.height !== lines) {
    image = ctx.createImageData(w, lines);
    pixels = new Uint32Array(image.data.buffer);
  }
  pixels.fill(word(rgbOf(theme.ground)));
  for (const { n, y: top } of drawn) {
    ready(n);
    const y = top - AXIS, at = (line) => Math.round((y + line) * dpr), ground = groundOf(n);
    if (ground.join() !== rgbOf(theme.ground).join()) pixels.fill(word(ground), at(0) * w, at(ROW) * w);
    paintRow(n, ground, w, dpr, (l0, l1, colours) => {
      for (let line = at(l0); line < at(l1); ++line) pixels.set(colours, line * w);
    });
  }
  ctx.putImageData(image, Math.round(LABEL * dpr), Math.round(AXIS * dpr));
}
// A key shortened once, in its middle, to fit the labels' room.
function shortKey(n) {
  if (n.short !== undefined) return n.short;
  const text = n.key + (n.sender ? " (sender)" : ""), room = LABEL - 10;
  if (ctx.measureText(text).width <= room) return (n.short = text);
  const chars = Array.from(text);
  let lo = 0, hi = chars.length;  // how many characters are kept
  const cut = (k) => chars.slice(0, Math.ceil(k / 2)).join("") + "\u2026" + chars.slice(chars.length - Math.floor(k / 2)).join("");
  while (lo < hi) { const mid = (lo + hi + 1) >> 1; if (ctx.measureText(cut(mid)).width <= room) lo = mid; else hi = mid - 1; }
  return (n.short = cut(lo));
}
// The labels and first-meeting ticks (edged by the ground, to show on any
// bar) of the rows drawn, through g: the canvas's context or an SVG's.
function drawLabels(g, drawn, w) {
  ctx.font = g.font = "12px sans-serif";
  g.textBaseline = "middle";
  g.textAlign = "left";
  for (const { n, y } of drawn) {
    g.fillStyle = theme.text;
    g.fillText(shortKey(n), 6, y + ROW / 2);
    if (n.firstMeeting !== null && n.firstMeeting >= t0 && n.firstMeeting < t1) {
      const x = LABEL + (n.firstMeeting - t0) / (t1 - t0) * w;
      g.fillStyle = theme.ground;
      g.fillRect(x - 1.75, y + 1, 3.5, ROW - 2);
      g.fillStyle = theme.tick;
      g.fillRect(x - 0.75, y + 1, 1.5, ROW - 2);
      g.beginPath(); g.moveTo(x - 3.5, y); g.lineTo(x + 3.5, y); g.lineTo(x, y + 5);
      g.fill();
    }
  }
}
// Where the page holds only averages: a line at the detail's end and,
// beyond it, a hatched band under the axis with what it holds.
let averagedFrom = null;  // the canvas column from which the rows show averages
function drawDetailEdge(g, w) {
  averagedFrom = null;
  if (!limited || !(limited.detailUntil < t1)) return;
  const share = Math.max(0, axisShare(limited.detailUntil, t0, t1)), x = LABEL + share * w;
  averagedFrom = x;
  g.save();
  g.fillStyle = theme.band;
  g.fillRect(x, AXIS - 10, LABEL + w - x, 8);
  g.strokeStyle = theme.axis;
  for (let hx = x; hx < LABEL + w; hx += 6) { g.beginPath(); g.moveTo(hx, AXIS - 2); g.lineTo(hx + 6, AXIS - 10); g.stroke(); }
  if (share > 0) {
    g.strokeStyle = theme.edge;
    g.setLineDash([4, 3]);
    g.beginPath(); g.moveTo(x + 0.5, AXIS - 12); g.lineTo(x + 0.5, size.h); g.stroke();
  }
  g.fillStyle = theme.edge;
  g.textBaseline = "top";
  g.textAlign = x > LABEL + w - 320 ? "right" : "left";
  const text = "averages over bins " + label(limited.binWidth) + " long" + (share > 0 ? " from here" : "");
  g.fillText(text, x > LABEL + w - 320 ? x - 4 : x + 4, 0);
  g.restore();
}
function drawAxis(g, w) {
  const axisY = AXIS - 2;
  g.strokeStyle = theme.axis;
  g.beginPath(); g.moveTo(LABEL, axisY); g.lineTo(LABEL + w, axisY); g.stroke();
  const ticks = axisTicks(t0, t1, 8), labels = tickLabels(ticks);
  g.fillStyle = theme.text;
  ctx.font = g.font = "12px sans-serif";
  g.textAlign = "center";
  g.textBaseline = "bottom";
  ticks.forEach((t, i) => {
    const x = LABEL + axisShare(t, t0, t1) * w;
    g.beginPath(); g.moveTo(x, axisY); g.lineTo(x, axisY - 4); g.stroke();
    const half = ctx.measureText(labels[i]).width / 2;
    g.fillText(labels[i], Math.min(Math.max(x, half + 2), size.w - half - 2), axisY - 10);
  });
  shownTicks = labels;
  g.textAlign = "left";
}
function draw() {
  const began = performance.now();
  const w = plotWidth(), drawn = rowsInView();
  ctx.fillStyle = theme.ground;
  ctx.setTransform(size.dpr, 0, 0, size.dpr, 0, 0);
  ctx.fillRect(0, 0, size.w, size.h);
  drawRows(drawn, w);
  drawLabels(ctx, drawn, w);
  drawDetailEdge(ctx, w);
  drawAxis(ctx, w);
  drawOverview();
  const ends = tickLabels([t0, t1]);
  document.getElementById("window").textContent = "time " + ends[0] + " to " + ends[1];
  placeMarks();
  const took = performance.now() - began;
  // The first picture is on screen once the frame after it is painted.
  if (window.__timing.phases.drawn === undefined) {
    phase("drawn");
    requestAnimationFrame(() => setTimeout(() => { window.__timing.firstPicture = performance.now(); }, 0));
  } else {
    window.__timing.redraws.push(took);
  }
}
// The overview: the whole span, the sender's (or the first row's) share of
// each pixel's time awake as a height, the window outlined and the rest shaded.
const overview = /** @type {HTMLCanvasElement} */ (document.getElementById("overview")), OVERVIEW = 22;
let strip = null;
function drawOverview() {
  const w = plotWidth(), dpr = size.dpr, c = overview.getContext("2d");
  overview.width = Math.round(size.w * dpr);
  overview.height = Math.round(OVERVIEW * dpr);
  Object.assign(overview.style, { width: size.w + "px", height: OVERVIEW + "px" });
  // The strip of the whole span, the same at every step: drawn once for a
  // row, a size and a theme, then copied.
  const row = sender || shownRows[0];
  if (!strip || strip.row !== row || strip.w !== w || strip.dpr !== dpr || strip.size !== size.w || strip.ramps !== ramps) {
    const base = document.createElement("canvas");
    base.width = overview.width;
    base.height = overview.height;
    const g = base.getContext("2d");
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.fillStyle = theme.muted;
    g.font = "11px sans-serif";
    g.textBaseline = "middle";
    g.fillText("overview", 6, OVERVIEW / 2);
    if (row && w > 0) {
      const cover = new Float32Array(w);
      coverage(ready(row).track, spanFrom, spanUntil, w, cover);
      g.fillStyle = css(row.sender ? ramps.sender : ramps.awake);
      for (let p = 0; p < w; ++p) {
        const h = (OVERVIEW - 8) * cover[p];
        if (h > 0) g.fillRect(LABEL + p, OVERVIEW - 4 - h, 1, h);
      }
    }
    strip = { row, w, dpr, size: size.w, ramps, base };
  }
  c.globalCompositeOperation = "copy";
  c.drawImage(strip.base, 0, 0);
  c.globalCompositeOperation = "source-over";
  c.setTransform(dpr, 0, 0, dpr, 0, 0);
  const a = LABEL + axisShare(t0, spanFrom, spanUntil) * w, b = LABEL + axisShare(t1, spanFrom, spanUntil) * w;
  c.fillStyle = theme.shade;
  c.fillRect(LABEL, 0, Math.max(0, a - LABEL), OVERVIEW);
  c.fillRect(b, 0, Math.max(0, LABEL + w - b), OVERVIEW);
  c.strokeStyle = theme.window;
  c.lineWidth = 2;
  c.strokeRect(a, 1, Math.max(2, b - a), OVERVIEW - 2);
}
