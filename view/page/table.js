// The table's and the filter's rules: which keys a pattern keeps, the order
// of a column's cells and how a figure reads.

// The keys matching the filter's pattern: * any text, ? one character,
// otherwise a part of the key; letters of either case alike. Matched without a regular expression, in
// time about the key's length squared at worst whatever the pattern: the
// pattern's pieces between stars, the first at the key's start and the
// last at its end, the others each where it first fits after the one
// before (the leftmost fit leaves the most room for the rest).
/** @param {string} typed @returns {(key: string) => boolean} */
function keyMatcher(typed) {
  if (typed === "") return () => true;
  const pattern = typed.toLowerCase();
  if (!/[*?]/.test(pattern)) return (key) => key.toLowerCase().includes(pattern);
  const pieces = pattern.split("*").map((piece) => Array.from(piece));  // by characters, not UTF-16 units
  const first = pieces[0], last = pieces[pieces.length - 1], inner = pieces.slice(1, -1).filter((p) => p.length > 0);
  const least = pieces.reduce((sum, p) => sum + p.length, 0);
  /** @type {(key: string[], piece: string[], at: number) => boolean} */
  const fits = (key, piece, at) => {
    for (let i = 0; i < piece.length; ++i) if (piece[i] !== "?" && piece[i] !== key[at + i]) return false;
    return true;
  };
  return (text) => {
    const key = Array.from(text.toLowerCase());
    if (pieces.length === 1) return key.length === first.length && fits(key, first, 0);
    if (key.length < least || !fits(key, first, 0) || !fits(key, last, key.length - last.length)) return false;
    let at = first.length;
    const end = key.length - last.length;
    for (const piece of inner) {
      while (at + piece.length <= end && !fits(key, piece, at)) ++at;
      if (at + piece.length > end) return false;
      at += piece.length;
    }
    return true;
  };
}
// Whether a row of figures (`stats --format json`'s) passes the filter's
// choice: "all" every row, "none" those with no meeting, "later" those whose
// first meeting is after x, "duty" those whose duty cycle is above x. An
// unknown choice keeps every row.
/** @param {string} which @param {number} x @returns {(row: {first_meeting?: any, duty_cycle?: any}) => boolean} */
function figureChoice(which, x) {
  if (which === "none") return (row) => row.first_meeting === null;
  if (which === "later") return (row) => typeof row.first_meeting === "number" && row.first_meeting > x;
  if (which === "duty") return (row) => typeof row.duty_cycle === "number" && row.duty_cycle > x;
  return () => true;
}
const natural = new Intl.Collator("en", { numeric: true });
// The order of two cells of a column, up or down: equal cells 0, a missing
// figure (null) last either way, text in natural order (on2 before on10),
// numbers and booleans by value.
/** @param {string|number|boolean|null} x @param {string|number|boolean|null} y @param {boolean} up @returns {number} */
function compareCells(x, y, up) {
  if (x === y) return 0;
  if (x === null) return 1;
  if (y === null) return -1;
  const order = typeof x === "string" ? natural.compare(x, String(y)) : x < y ? -1 : 1;
  return order * (up ? 1 : -1);
}
// A figure to six significant digits (0.2000200020002 as 0.20002); whole
// numbers, counts among them, whole.
/** @param {number} v @returns {string} */
function sixDigits(v) {
  return Number.isInteger(v) ? String(v) : String(Number(v.toPrecision(6)));
}
