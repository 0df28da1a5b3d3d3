// The time axis: its round ticks, their labels and where a time falls.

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
