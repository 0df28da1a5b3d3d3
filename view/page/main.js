// The page's start: what the browser test asks of it, the address kept and
// read back, the first picture and what redraws it.

// What the browser test asks of the page.
window.__view = {
  window: () => [t0, t1], setWindow, rows: () => nodes.map((n) => n.key), zoomFactor: ZOOM,
  span: () => [spanFrom, spanUntil], tip: () => (tip.style.display === "none" ? "" : tip.textContent),
  rowTop: (key) => { const d = rowsInView().find((r) => r.n.key === key); return d ? d.y : null; },
  shownRows: () => shownRows.map((n) => n.key), tableRows: () => tableRows.map((row) => row.node), bar: [BAR_TOP, BAR_TOP + BAR],
  palette: (which) => [rgbOf(theme.ground), ramps[which]], theme: () => ramps.name, exportPng, exportSvg,
  legendHeight: LEGEND,
  averagedFrom: () => averagedFrom, selection: () => selection, selectionRows, markers: () => markers.map((m) => m.t), cursor: () => cursorT, firstMeeting: (key) => nodeByKey.get(key).firstMeeting, label: LABEL, plotWidth, ticks: () => shownTicks, axisTicks, tickLabels, sixDigits,
};
// The view kept in the page's address as it changes, and read back from it
// before the first picture and whenever the address changes (a link
// followed, the address edited, back or forward): what it leaves out at
// its default, as at load.
function keepInAddress() {
  if (restoring) return;
  /** @type {Object<string, string>} */
  const fields = {};
  for (const id of Object.keys(ADDRESS_FIELDS)) fields[id] = field(id).value;
  const sort = sortColumn === null ? null : { column: sortColumn, up: sortUp };
  history.replaceState(null, "", addressOf({ window: [t0, t1], selection, markers: markers.map((m) => m.t), sort, theme: themeName, fields }));
}
let restoring = true;
function restoreFromAddress() {
  const state = stateOfAddress(location.hash, columns);
  for (const [id, unset] of Object.entries(ADDRESS_FIELDS)) field(id).value = state.fields[id] !== undefined ? state.fields[id] : unset;
  [t0, t1] = state.window ? clampWindow(state.window[0], state.window[1], spanFrom, spanUntil) : [spanFrom, spanUntil];
  selection = state.selection;
  setMarkers(state.markers);
  [sortColumn, sortUp] = state.sort ? [state.sort.column, state.sort.up] : [null, true];
  themeName = state.theme;
}
function showAddress() {
  restoring = true;
  restoreFromAddress();
  applyTheme();
  restoring = false;
  tip.style.display = "none";
  showLater();
  applyFilter();
  showSelection();
  placeMarks();
}
showAddress();
window.addEventListener("hashchange", showAddress);
window.addEventListener("resize", () => { layout(); draw(); });
// A change of pixel density alone (a window moved to another screen, or the
// browser's zoom) need not resize the window: watch the density itself.
function watchDensity() {
  const query = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
  query.addEventListener("change", () => { layout(); legend(); draw(); watchDensity(); }, { once: true });
}
watchDensity();
// A scroll bar of the page's own, once the table is in, narrows the view.
new ResizeObserver(() => {
  if (size.w !== Math.max(600, view.clientWidth)) { layout(); draw(); }
}).observe(view);
