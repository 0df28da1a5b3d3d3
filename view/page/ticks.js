// The time axis: its round ticks, their labels, where a time falls, the
// window within the span and the zoom of a wheel's step.

// Round ticks within [a, b], about `count` of them and at most 2 * count + 2:
// by index, so that a step below the spacing of the doubles cannot stall;
// the window's ends where it is narrower than any round step.
function axisTicks(a, b, count) {
  if (!(isFinite(a) && isFinite(b) && b > a)) return isFinite(a) && a === b ? [a] : [];
  const raw = b / count - a / count;  // without overflow
  if (!(raw > 0)) return [a, b];
  let power = Math.pow(10, Math.floor(Math.log10(raw)));
  if (!(power > 0)) power = raw;  // below the least power of ten
  let step = 10 * power;
  for (const m of [1, 2, 5]) if (m * power >= raw) { step = m * power; break; }
  if (!isFinite(step)) return [a, b];
  const ticks = [], first = Math.ceil(a / step);
  for (let k = 0; k <= 2 * count + 1; ++k) {
    let t = (first + k) * step;
    if (!(t <= b + step * 1e-9)) break;
    if (Math.abs(t) < step * 1e-9) t = 0;
    t = Math.min(Math.max(t, a), b);
    if (ticks.length === 0 || t > ticks[ticks.length - 1]) ticks.push(t);
  }
  return ticks.length < 2 ? [a, b] : ticks;
}
// The ticks' labels: 12 significant digits, or as many more (up to 17) as it
// takes for no two neighbours to read alike.
function tickLabels(ticks) {
  for (let digits = 12; ; ++digits) {
    const labels = ticks.map((t) => Number(t.toPrecision(digits)).toString());
    if (digits === 17 || labels.every((l, i) => i === 0 || l !== labels[i - 1])) return labels;
  }
}
// The share of the window [a, b] at which t lies, without overflow.
function axisShare(t, a, b) {
  return isFinite(b - a) ? (t - a) / (b - a) : (t / 2 - a / 2) / (b / 2 - a / 2);
}
function label(t) { return Number(t.toPrecision(12)).toString(); }
// A time to the precision of `pixel` (the time a pixel spans, above 0): as
// many significant digits as reach the pixel's place, at most 17; "0" for a
// time within half a pixel of 0.
function atPixel(t, pixel) {
  if (!(isFinite(t) && pixel > 0 && isFinite(pixel))) return label(t);
  if (Math.abs(t) < pixel / 2) return "0";
  const digits = Math.floor(Math.log10(Math.abs(t))) - Math.floor(Math.log10(pixel)) + 1;
  return Number(t.toPrecision(Math.min(17, Math.max(1, digits)))).toString();
}
// The window [a, b] within the span [from, until]: at least a few doubles
// wide at any magnitude, computed by halves, which cannot overflow; an end
// within a billionth of the window's width of the span's end snapped to it,
// so that steps of zoom and pan there and back leave no drift.
function clampWindow(a, b, from, until) {
  const half = until / 2 - from / 2;
  const least = Math.max(half * 2e-9, 1e-9, 16 * Number.EPSILON * Math.max(Math.abs(a), Math.abs(b)));
  if (b / 2 - a / 2 < least / 2) { const c = a / 2 + b / 2; a = c - least / 2; b = c + least / 2; }
  if (b / 2 - a / 2 > half) return [from, until];
  if (a < from) { b += from - a; a = from; }
  if (b > until) { a -= b - until; b = until; }
  const near = (b / 2 - a / 2) * 2e-9;
  if (a / 2 - from / 2 < near) a = from;
  if (until / 2 - b / 2 < near) b = until;
  return [a, b];
}
// The factor a wheel's step zooms by (above 1 inward): exp(-delta / 100),
// delta in pixels (deltaMode 0), lines of 33 pixels (1) or pages of 600
// (2), so that a pinch, whose ctrl+wheel steps are -100 ln of its scale,
// zooms as far as the fingers spread.
function wheelZoom(delta, mode) {
  const unit = mode === 1 ? 33 : mode === 2 ? 600 : 1;
  return Math.exp(-delta * unit / 100);
}
