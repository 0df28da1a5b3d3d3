// The table's and the filter's rules: which keys a pattern keeps, the order
// of a column's cells and how a figure reads.

// The keys matching the filter's pattern: * any text, ? one character,
// otherwise a part of the key.
/** @param {string} pattern @returns {(key: string) => boolean} */
function keyMatcher(pattern) {
  if (pattern === "") return () => true;
  if (!/[*?]/.test(pattern)) return (key) => key.includes(pattern);
  const body = pattern.split("").map((c) => c === "*" ? ".*" : c === "?" ? "." : c.replace(/[\\^$.|+()[\]{}]/g, "\\$&")).join("");
  const re = new RegExp("^" + body + "$", "u");
  return (key) => re.test(key);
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
