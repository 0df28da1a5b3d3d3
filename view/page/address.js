// The address's state: the window, the selection, the markers, the filter's
// fields, the table's sort and a chosen theme in the page's address
// (#window=a,b&selection=a,b&markers=t,...&filter=...&sort=column,up|down
// &theme=dark), so that a reload or a link shows the same view.

/**
 * @typedef {object} AddressState
 * @property {number[] | null} window [a, b], a below b, both finite
 * @property {number[] | null} selection [a, b], a below b, both finite
 * @property {number[]} markers finite times, as they were put, at most MARKERS
 * @property {{column: string, up: boolean} | null} sort
 * @property {string | null} theme "light" or "dark"
 * @property {Object<string, string>} fields the filter's: filter, which, later
 */

// The filter's fields the address keeps, each with the value it leaves out.
const ADDRESS_FIELDS = { filter: "", which: "all", later: "0" };
// The most markers an address holds; those past it are left out.
const MARKERS = 1000;

// The address ("#" and its parts) of `state`; fields at their defaults are
// left out, and so are empty ones.
/** @param {AddressState} state @returns {string} */
function addressOf(state) {
  const parts = new URLSearchParams();
  if (state.window) parts.set("window", state.window[0] + "," + state.window[1]);
  if (state.selection) parts.set("selection", state.selection[0] + "," + state.selection[1]);
  if (state.markers.length) parts.set("markers", state.markers.slice(0, MARKERS).join(","));
  if (state.sort) parts.set("sort", state.sort.column + "," + (state.sort.up ? "up" : "down"));
  if (state.theme !== null) parts.set("theme", state.theme);
  for (const [id, unset] of Object.entries(ADDRESS_FIELDS)) {
    const v = state.fields[id];
    if (v !== undefined && v !== "" && v !== unset) parts.set(id, v);
  }
  return "#" + parts.toString();
}
// The state an address (with or without its "#") holds: each part that
// reads as it should, the others null (or, for the fields, left out). The
// window and the selection are two finite numbers, the first below the
// second, neither empty; the markers finite numbers, each one's that reads
// (the first MARKERS); the sort one of `columns`, up or down; the theme
// light or dark.
/** @param {string} hash @param {string[]} columns @returns {AddressState} */
function stateOfAddress(hash, columns) {
  const parts = new URLSearchParams(hash.startsWith("#") ? hash.slice(1) : hash);
  // Number("") and Number(" ") are 0: a time is a number written out.
  /** @type {(text: string) => number} */
  const time = (text) => (text.trim() === "" ? NaN : Number(text));
  /** @type {(name: string) => number[] | null} */
  const range = (name) => {
    const v = (parts.get(name) || "").split(",").map(time);
    return v.length === 2 && v.every(isFinite) && v[1] > v[0] ? v : null;
  };
  const markers = (parts.get("markers") || "").split(",").map(time).filter(isFinite).slice(0, MARKERS);
  /** @type {AddressState} */
  const state = { window: range("window"), selection: range("selection"), markers, sort: null, theme: null, fields: {} };
  for (const id of Object.keys(ADDRESS_FIELDS)) {
    const v = parts.get(id);
    if (v !== null) state.fields[id] = v;
  }
  const [column, way] = (parts.get("sort") || "").split(",");
  if (columns.includes(column) && (way === "up" || way === "down")) state.sort = { column, up: way === "up" };
  const theme = parts.get("theme");
  if (theme === "light" || theme === "dark") state.theme = theme;
  return state;
}
