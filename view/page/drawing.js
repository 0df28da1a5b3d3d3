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
// as CSS variables, the picture as they are. `awake`, `sender` and
// `meeting` are hues; `scale` gives the luminance (plus 0.05, as contrast
// ratios take it) of the first and the last step of the bars. The bars'
// steps are of equal contrast ratio between the two, the first at least
// 3:1 against every row's ground; a meeting's step is 3.1 times darker than
// the bar's at the same share, so both stay apart under any loss of hue.
const THEMES = {
  light: {
    ground: "#ffffff", text: "#222222", muted: "#495057", rule: "#dee2e6", panel: "#f8f9fa", head: "#f1f3f5",
    senderGround: "#fdeccf", highlight: "#e7f5ff", focus: "#1864ab", axis: "#868e96", tick: "#212529",
    edge: "#a61e4d", band: "#f1f3f5", cursor: "#495057", marker: "#e8590c", selection: "#4dabf72e",
    selectionEdge: "#1c7ed6", window: "#1864ab", shade: "#868e9655", shadow: "#00000033",
    awake: "#1c7ed6", sender: "#d9480f", meeting: "#2b8a3e", scale: [0.29, 0.18],
  },
  dark: {
    ground: "#1a1d21", text: "#e9ecef", muted: "#adb5bd", rule: "#373a40", panel: "#25282c", head: "#2c2f33",
    senderGround: "#342818", highlight: "#182c40", focus: "#74c0fc", axis: "#909296", tick: "#f8f9fa",
    edge: "#f783ac", band: "#2c2f33", cursor: "#ced4da", marker: "#ff922b", selection: "#4dabf733",
    selectionEdge: "#74c0fc", window: "#74c0fc", shade: "#90929655", shadow: "#00000099",
    awake: "#1c7ed6", sender: "#d9480f", meeting: "#2b8a3e", scale: [0.70, 1.03],
  },
};
const STEPS = 10, APART = 3.1;
function rgbOf(hex) { return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)); }
function css(rgb) { return "rgb(" + rgb.join(",") + ")"; }
function toLinear(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); }
function fromLinear(v) {
  const c = v <= 0.0031308 ? 12.92 * v : 1.055 * Math.pow(v, 1 / 2.4) - 0.055;
  return Math.round(255 * Math.min(1, Math.max(0, c)));
}
function luminance(rgb) { const [r, g, b] = rgb.map(toLinear); return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
// The hue at luminance y: its light scaled down, or mixed with white.
function atLuminance(rgb, y) {
  const light = rgb.map(toLinear), own = luminance(rgb);
  return light.map((v) => fromLinear(y <= own ? v * y / own : v + (1 - v) * (y - own) / (1 - own)));
}
// Steps 1 to STEPS of a hue, each the same contrast ratio from the one before.
function ramp(hex, scale, darker) {
  return Array.from({ length: STEPS }, (_, k) => {
    const y = scale[0] * Math.pow(scale[1] / scale[0], k / (STEPS - 1));
    return atLuminance(rgbOf(hex), y / darker - 0.05);
  });
}
let theme = null, themeName = null, ramps = null;  // themeName: the one chosen, or null to follow the system
const darkQuery = window.matchMedia("(prefers-color-scheme: dark)");
function applyTheme() {
  const name = themeName || (darkQuery.matches ? "dark" : "light");
  theme = THEMES[name];
  ramps = { awake: ramp(theme.awake, theme.scale, 1), sender: ramp(theme.sender, theme.scale, 1),
            shared: ramp(theme.meeting, theme.scale, APART), name, words: {} };
  // As canvas words from step 1 on, step 0 (a row's ground) set as each row is painted.
  for (const which of ["awake", "sender", "shared"]) ramps.words[which] = Uint32Array.from([0].concat(ramps[which].map(word)));
  const root = document.documentElement;
  for (const [key, value] of Object.entries(theme)) if (typeof value === "string") root.style.setProperty("--" + key, value);
  root.style.colorScheme = name;  // the form controls and scroll bars too
  const button = document.getElementById("theme");
  button.textContent = name === "dark" ? "light" : "dark";
  button.setAttribute("aria-pressed", String(name === "dark"));
  legend();
}
// A share of a pixel's time in steps of a tenth; step 0 (nothing) the row's ground.
function step(share) { return share <= 0 ? 0 : Math.min(STEPS, Math.ceil(share * STEPS - 1e-9)); }
function legend() {
  const box = document.getElementById("legend");
  box.textContent = "";
  const add = (text, colours, className) => {
    box.appendChild(document.createTextNode(text));
    colours.forEach((c, k) => {
      const swatch = box.appendChild(document.createElement("i"));
      swatch.style.background = css(c);
      if (className) swatch.className = className;
      swatch.title = k * 10 + "% to " + (k + 1) * 10 + "%";
    });
  };
  add("awake 0 ", ramps.awake);
  add(" 100%; in meetings with the sender 0 ", ramps.shared, "meeting");
  box.appendChild(document.createTextNode(" 100%, in tenths of each pixel's time, each step the same contrast" +
    " ratio from the one before; a meeting is a darker band at the bar's foot, edged above where it is wide: "));
  const sample = box.appendChild(document.createElement("canvas")), dpr = Math.max(1, window.devicePixelRatio || 1);
  sample.id = "sample";
  sample.width = Math.round(SAMPLE * dpr);
  sample.height = Math.round(ROW * dpr);
  const g = sample.getContext("2d");
  g.scale(dpr, dpr);
  drawSample(g, 0, 0);
}
// A wake-up a meeting ends, as a row draws them, at (x, y): SAMPLE wide.
const SAMPLE = 30;
function drawSample(g, x, y) {
  const band = (colour, l0, l1, from) => { g.fillStyle = css(colour); g.fillRect(x + from, y + l0, SAMPLE - from, l1 - l0); };
  const ground = rgbOf(theme.ground), bar = ramps.awake[STEPS - 1], meeting = ramps.shared[STEPS - 1];
  band(ground, 0, ROW, 0);
  band(bar, BAR_TOP, BAR_TOP + BAR, 0);
  band(ground, RIM, BAND[0], 10);
  band(meeting, BAND[0], BAND[1], 10);
}

let image = null, pixels = null, shownTicks = [];
// A colour as the canvas's 32-bit RGBA word (little-endian: A B G R).
function word(rgb) { return (255 << 24 | rgb[2] << 16 | rgb[1] << 8 | rgb[0]) >>> 0; }
function rgbOfWord(w) { return [w & 255, (w >>> 8) & 255, (w >>> 16) & 255]; }
// The lines of a row, from its top: the bar; over meetings, a rim of the
// ground where they are at least 3 pixels wide, then the meeting band over
// the bar's foot and beneath it.
const BAR_TOP = 2, BAR = 12, RIM = 9, BAND = [10, 16];
// Paints row n's lines, each band of lines one colour a column, through
// put(line0, line1, colours): w columns, `dpr` to a CSS pixel.
let buffers = null;
function paintRow(n, ground, w, dpr, put) {
  if (!buffers || buffers.w !== w) {
    buffers = { w, cover: new Float32Array(w), bar: new Uint32Array(w), rim: new Uint32Array(w),
                foot: new Uint32Array(w), under: new Uint32Array(w) };
  }
  const { cover, bar, rim, foot, under } = buffers, base = word(ground);
  coverage(n.track, t0, t1, w, cover);
  const barWords = ramps.words[n.sender ? "sender" : "awake"];
  barWords[0] = base;
  for (let p = 0; p < w; ++p) bar[p] = barWords[step(cover[p])];
  if (!n.sharedTrack) { put(BAR_TOP, BAR_TOP + BAR, bar); return; }
  coverage(n.sharedTrack, t0, t1, w, cover);
  const meetWords = ramps.words.shared, wide = 3 * dpr;
  meetWords[0] = base;
  for (let p = 0, run = 0; p <= w; ++p) {
    const k = p < w ? step(cover[p]) : 0;
    if (p < w) {
      foot[p] = k > 0 ? meetWords[k] : bar[p];
      under[p] = meetWords[k];
      rim[p] = bar[p];
    }
    if (k > 0) { ++run; continue; }
    if (run >= wide) rim.fill(base, p - run, p);
    run = 0;
  }
  put(BAR_TOP, RIM, bar);
  put(RIM, BAND[0], rim);
  put(BAND[0], BAR_TOP + BAR, foot);
  put(BAR_TOP + BAR, BAND[1], under);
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
  if (window.__timing.firstPicture === null) window.__timing.firstPicture = performance.now();
  else window.__timing.redraws.push(took);
}
// The overview: the whole span, the sender's (or the first row's) share of
// each pixel's time awake, the window outlined and the rest shaded.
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
      for (let p = 0; p < w; ++p) {
        const k = step(cover[p]);
        g.fillStyle = k === 0 ? theme.ground : css((row.sender ? ramps.sender : ramps.awake)[k - 1]);
        g.fillRect(LABEL + p, 4, 1, OVERVIEW - 8);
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
