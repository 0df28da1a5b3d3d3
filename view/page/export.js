// The view saved as a PNG or an SVG picture, with its legend.

// The legend of an exported view, a strip LEGEND high at line y, through g.
const LEGEND = 26;
function drawLegend(g, y) {
  ctx.font = g.font = "11px sans-serif";
  g.textBaseline = "middle";
  g.textAlign = "left";
  let x = 6;
  const text = (t) => { g.fillStyle = theme.text; g.fillText(t, x, y + LEGEND / 2); x += ctx.measureText(t).width + 4; };
  const swatch = (colour) => { g.fillStyle = css(colour); g.fillRect(x, y + 7, 12, 12); x += 16; };
  text("a bar's height: the share of each pixel's time awake, at its foot with the sender; a receiver");
  swatch(ramps.awake);
  text("with the sender");
  swatch(ramps.shared);
  text("the sender");
  swatch(ramps.sender);
  drawSample(g, x, y + (LEGEND - ROW) / 2);
}
// The markers in the window, through g, as on screen: a line across the
// rows in the marker's colour, and its label (its time and the time since
// the one before) on the ground at its right, a line apart from its
// neighbours in time.
function drawMarkers(g) {
  const { labels, place } = markerLabels(), w = plotWidth();
  g.save();
  ctx.font = g.font = "11px sans-serif";
  g.textBaseline = "top";
  g.textAlign = "left";
  markers.forEach((m, i) => {
    const x = xOf(m.t);
    if (!(x >= LABEL && x <= LABEL + w)) return;
    const top = 12 * (place.get(m.t) % 2), width = ctx.measureText(labels[i]).width;
    g.fillStyle = theme.marker;
    g.fillRect(x - 1, 0, 2, size.h);
    g.fillStyle = theme.ground;
    g.fillRect(x + 2, top, width + 4, 13);
    g.fillStyle = theme.marker;
    g.fillText(labels[i], x + 4, top + 1);
  });
  g.restore();
}
// A drawing context that writes SVG: the part of a canvas's the drawing
// steps use. Numbers to two decimals, text escaped for XML.
function svgContext() {
  const out = [], saved = [];
  let d = "";
  const num = (v) => String(Math.round(v * 100) / 100);
  // As scenario-view plot writes text: what XML may not carry (control
  // characters but the tab, U+FFFE, U+FFFF) as "?", line breaks and DEL
  // too, a label being one line.
  const escape = (t) => t.replace(/[\x00-\x08\x0A-\x1F\x7F\uFFFE\uFFFF]/g, "?")
    .replace(/[&<>"']/g, (c) => "&#" + c.charCodeAt(0) + ";");
  const anchors = { left: "start", start: "start", center: "middle", right: "end", end: "end" };
  const baselines = { middle: "central", top: "text-before-edge", bottom: "text-after-edge", alphabetic: "alphabetic" };
  const g = {
    fillStyle: "#000000", strokeStyle: "#000000", lineWidth: 1, font: "12px sans-serif", textAlign: "left",
    textBaseline: "alphabetic", dash: [], out,
    save() { saved.push([g.fillStyle, g.strokeStyle, g.lineWidth, g.font, g.textAlign, g.textBaseline, g.dash]); },
    restore() { [g.fillStyle, g.strokeStyle, g.lineWidth, g.font, g.textAlign, g.textBaseline, g.dash] = saved.pop(); },
    setLineDash(dash) { g.dash = dash; },
    fillRect(x, y, w, h) {
      out.push(`<rect x="${num(x)}" y="${num(y)}" width="${num(w)}" height="${num(h)}" fill="${g.fillStyle}"/>`);
    },
    // Text as wide as the canvas measures it, in whatever font a reader has.
    fillText(t, x, y) {
      const size = /(\d+)px/.exec(g.font)[1];
      ctx.font = g.font;
      out.push(`<text x="${num(x)}" y="${num(y)}" font-size="${size}" text-anchor="${anchors[g.textAlign]}" ` +
               `dominant-baseline="${baselines[g.textBaseline]}" textLength="${num(ctx.measureText(t).width)}" ` +
               `lengthAdjust="spacingAndGlyphs" fill="${g.fillStyle}">${escape(t)}</text>`);
    },
    beginPath() { d = ""; },
    moveTo(x, y) { d += "M" + num(x) + " " + num(y); },
    lineTo(x, y) { d += "L" + num(x) + " " + num(y); },
    fill() { out.push(`<path d="${d}Z" fill="${g.fillStyle}"/>`); },
    stroke() {
      const dash = g.dash.length ? ` stroke-dasharray="${g.dash.join(" ")}"` : "";
      out.push(`<path d="${d}" fill="none" stroke="${g.strokeStyle}" stroke-width="${g.lineWidth}"${dash}/>`);
    },
  };
  return g;
}
// The hex of a canvas word, for SVG.
function hexOfWord(w) { return "#" + rgbOfWord(w).map((c) => c.toString(16).padStart(2, "0")).join(""); }
// The view as an SVG picture, by the canvas's drawing steps: each row's
// lines a rect per run of columns of one colour, at one column a CSS pixel;
// the labels, the axis, the markers and the legend beneath.
function exportSvg() {
  const g = svgContext(), w = plotWidth(), drawn = rowsInView();
  g.fillStyle = theme.ground;
  g.fillRect(0, 0, size.w, size.h + LEGEND);
  for (const { n, y } of drawn) {
    ready(n);
    const ground = groundOf(n), base = word(ground);
    if (ground.join() !== rgbOf(theme.ground).join()) { g.fillStyle = hexOfWord(base); g.fillRect(LABEL, y, w, ROW); }
    paintRow(n, ground, w, 1, (l0, l1, colours) => {
      for (let p = 0; p < w;) {
        let q = p + 1;
        while (q < w && colours[q] === colours[p]) ++q;
        if (colours[p] !== base) { g.fillStyle = hexOfWord(colours[p]); g.fillRect(LABEL + p, y + l0, q - p, l1 - l0); }
        p = q;
      }
    });
  }
  drawLabels(g, drawn, w);
  drawDetailEdge(g, w);
  drawAxis(g, w);
  drawMarkers(g);
  drawLegend(g, size.h);
  return `<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="${size.w}" ` +
    `height="${size.h + LEGEND}" viewBox="0 0 ${size.w} ${size.h + LEGEND}" font-family="sans-serif">\n` +
    g.out.join("\n") + "\n</svg>\n";
}
// The view as a PNG picture: the canvas at its pixels, the markers over it, the legend beneath.
function exportPng() {
  const dpr = size.dpr, out = document.createElement("canvas");
  out.width = canvas.width;
  out.height = canvas.height + Math.round(LEGEND * dpr);
  const g = out.getContext("2d");
  g.fillStyle = theme.ground;
  g.fillRect(0, 0, out.width, out.height);
  g.drawImage(canvas, 0, 0);
  g.setTransform(dpr, 0, 0, dpr, 0, 0);
  drawMarkers(g);
  drawLegend(g, size.h);
  return new Promise((resolve) => out.toBlob(resolve, "image/png"));
}
function save(blob, kind) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = "timeline-" + label(t0) + "-" + label(t1) + "." + kind;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}
const savePng = () => exportPng().then((blob) => save(blob, "png"));
const saveSvg = () => save(new Blob([exportSvg()], { type: "image/svg+xml" }), "svg");
document.getElementById("png").onclick = savePng;
document.getElementById("svg").onclick = saveSvg;
