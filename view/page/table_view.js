// The rows the filter keeps and the table of their figures, sorted by any
// column, the timeline's rows in the table's order; a row of it brings its
// node into view. The table holds in its document only the rows in view
// and a margin about them, whatever the number of rows.

// The table's rows, the sender's among them, in the table's order: rows of
// figures (`stats --format json`'s).
/** @type {any[]} */
let tableRows = [];
// The rows the filter keeps: keys matching its pattern and, by figure,
// every row, those with no meeting, a first meeting after a time or a
// duty cycle above a figure; in the table's order once it is sorted.
function applyFilter() {
  const match = keyMatcher(field("filter").value);
  const choice = figureChoice(field("which").value, Number(field("later").value));
  const keep = (n) => match(n.key) && choice(byKey.get(n.key) || {});
  const kept = nodes.filter((n) => !n.sender && keep(n));
  document.getElementById("shown").textContent = kept.length.toLocaleString("en") + " of " +
    (nodes.length - pinned).toLocaleString("en") + " rows" + (sender ? " and the sender" : "");
  orderRows(kept);
  view.scrollTop = 0;
  tableBox.scrollTop = 0;
  layout();
  draw();
  keepInAddress();
  fillTable();
}
for (const id of ["filter", "which", "later"]) document.getElementById(id).addEventListener("input", applyFilter);

// Brings node n's row into view, marked, and the window to its first
// meeting (forty times the wake-up that holds it, about it, and at most a
// tenth of the span).
function goToNode(n) {
  highlight = ready(n);
  const r = shownRows.indexOf(n);
  if (r >= 0) view.scrollTop = Math.max(0, r - 2) * ROW;
  if (n.firstMeeting !== null) {
    const k = nearest(n, n.firstMeeting, 0);
    const width = Math.min(Math.max(k >= 0 ? 40 * n.byStart.lengths[k] : 0, (spanUntil - spanFrom) * 1e-6),
                           (spanUntil - spanFrom) / 10);
    setWindow(n.firstMeeting - width / 2, n.firstMeeting + width / 2);
  } else {
    draw();
  }
  const top = view.getBoundingClientRect().top + window.scrollY;
  window.scrollTo({ top: Math.max(0, top - 80) });
}
// The node figures of the rows the filter keeps, sortable by any column; a
// row brings its node into view at its first meeting.
const nodeByKey = new Map(nodes.map((n) => [n.key, n]));
const allRows = figures.files[0].nodes;
const columns = Object.keys(allRows[0] || { node: "" });
const tableBox = /** @type {HTMLElement} */ (document.getElementById("table-box"));
const thead = document.querySelector("#figures thead"), tbody = document.querySelector("#figures tbody");
const headRow = document.createElement("tr");
let sortColumn = null, sortUp = true;
for (const c of columns) {
  const th = document.createElement("th");
  th.textContent = c;
  th.tabIndex = 0;
  th.setAttribute("aria-sort", "none");
  th.onclick = () => {
    sortUp = sortColumn === c ? !sortUp : true;
    sortColumn = c;
    orderRows(shownRows);
    layout();
    draw();
    fillTable();
    keepInAddress();
  };
  th.onkeydown = (e) => { if (e.key === "Enter" || e.key === " ") { e.preventDefault(); th.click(); } };
  headRow.appendChild(th);
}
thead.appendChild(headRow);

// Every row of figures in the order of a column, up or down, sorted once
// for each and kept: a sort or a filter after it takes a pass over them.
/** @type {Map<string, any[]>} */
const orders = new Map();
function sortedRows() {
  if (sortColumn === null) return allRows;
  const key = sortColumn + (sortUp ? "\u0001up" : "\u0001down");
  let order = orders.get(key);
  if (!order) {
    const c = sortColumn, up = sortUp;
    order = allRows.slice().sort((a, b) => compareCells(a[c], b[c], up));
    orders.set(key, order);
  }
  return order;
}
// Sets the table's rows and the timeline's (shownRows) from the nodes
// `kept`: the rows of figures in the table's order, the sender's and those
// of the nodes kept; the timeline's in the same order once sorted, else in
// the document's.
function orderRows(kept) {
  const keptSet = new Set(kept);
  tableRows = sortedRows().filter((row) => row.sender || keptSet.has(nodeByKey.get(row.node)));
  shownRows = sortColumn === null ? kept
    : tableRows.map((row) => nodeByKey.get(row.node)).filter((n) => n !== undefined && keptSet.has(n));
}

// The table drawn: its headers' sort and the rows in view, the rows above
// and below them stood for by empty rows of their height. The row height is
// the first drawn row's, every row being one line.
const MARGIN_ROWS = 40;
let rowHeight = 0, drawnFrom = -1, drawnTo = -1;
function fillTable() {
  Array.from(headRow.children).forEach((th, i) => {
    const sorted = columns[i] === sortColumn;
    th.className = sorted ? (sortUp ? "sorted-up" : "sorted-down") : "";
    th.setAttribute("aria-sort", sorted ? (sortUp ? "ascending" : "descending") : "none");
  });
  drawnFrom = drawnTo = -1;
  showTableRows();
}
function showTableRows() {
  const count = tableRows.length;
  if (count === 0) {
    tbody.replaceChildren();
    drawnFrom = drawnTo = 0;
    return;
  }
  if (rowHeight === 0) {
    tbody.replaceChildren(tableRow(tableRows[0]));
    rowHeight = tbody.firstElementChild.getBoundingClientRect().height || 20;
  }
  const top = Math.max(0, tableBox.scrollTop - thead.getBoundingClientRect().height);
  const from = Math.min(count, Math.max(0, Math.floor(top / rowHeight) - MARGIN_ROWS));
  const to = Math.min(count, Math.ceil((top + tableBox.clientHeight) / rowHeight) + MARGIN_ROWS);
  if (from === drawnFrom && to === drawnTo) return;
  drawnFrom = from;
  drawnTo = to;
  const shown = [];
  if (from > 0) shown.push(gapRow(from * rowHeight));
  for (let i = from; i < to; ++i) shown.push(tableRow(tableRows[i]));
  if (to < count) shown.push(gapRow((count - to) * rowHeight));
  tbody.replaceChildren(...shown);
}
tableBox.addEventListener("scroll", showTableRows, { passive: true });
window.addEventListener("resize", showTableRows);
// An empty row `height` pixels high, standing for rows not drawn.
function gapRow(height) {
  const tr = document.createElement("tr"), td = document.createElement("td");
  tr.className = "gap";
  tr.setAttribute("aria-hidden", "true");
  td.colSpan = columns.length;
  td.style.height = height + "px";
  tr.appendChild(td);
  return tr;
}
// The table's row of a row of figures: its cells, the sender's marked.
function tableRow(row) {
  const tr = document.createElement("tr");
  if (row.sender) tr.className = "sender";
  for (const c of columns) {
    const td = document.createElement("td");
    const v = row[c];
    td.textContent = v === null ? "-" : typeof v === "boolean" ? (v ? "*" : "") : typeof v === "number" ? sixDigits(v) : String(v);
    if (typeof v === "number") td.title = String(v);
    tr.appendChild(td);
  }
  const node = nodeByKey.get(row.node);
  tr.tabIndex = 0;
  tr.onclick = () => goToNode(node);
  tr.onkeydown = (e) => { if (e.key === "Enter") tr.click(); };
  return tr;
}
