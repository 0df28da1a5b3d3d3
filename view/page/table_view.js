// The rows the filter keeps and the table of their figures, sorted by any
// column; a row of it brings its node into view.

// The rows the filter keeps: keys matching its pattern and, by figure,
// those with no meeting or a first meeting later than a time.
function applyFilter() {
  const match = keyMatcher(field("filter").value);
  const which = field("which").value;
  const later = Number(field("later").value);
  const keep = (n) => match(n.key) && (which === "all" || (which === "none" ? n.firstMeeting === null
    : n.firstMeeting !== null && n.firstMeeting > later));
  shownRows = nodes.filter((n) => !n.sender && keep(n));
  document.getElementById("shown").textContent = shownRows.length.toLocaleString("en") + " of " +
    (nodes.length - pinned).toLocaleString("en") + " rows" + (sender ? " and the sender" : "");
  view.scrollTop = 0;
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
const columns = Object.keys(figures.files[0].nodes[0] || { node: "" });
const thead = document.querySelector("#figures thead"), tbody = document.querySelector("#figures tbody");
const headRow = document.createElement("tr");
let sortColumn = null, sortUp = true;
for (const c of columns) {
  const th = document.createElement("th");
  th.textContent = c;
  th.tabIndex = 0;
  th.setAttribute("aria-sort", "none");
  th.onclick = () => { sortUp = sortColumn === c ? !sortUp : true; sortColumn = c; fillTable(); keepInAddress(); };
  th.onkeydown = (e) => { if (e.key === "Enter" || e.key === " ") { e.preventDefault(); th.click(); } };
  headRow.appendChild(th);
}
thead.appendChild(headRow);
function fillTable() {
  const kept = new Set(shownRows);
  const rows = figures.files[0].nodes.filter((row) => row.sender || kept.has(nodeByKey.get(row.node)));
  if (sortColumn !== null) {
    rows.sort((a, b) => compareCells(a[sortColumn], b[sortColumn], sortUp));
  }
  Array.from(headRow.children).forEach((th, i) => {
    const sorted = columns[i] === sortColumn;
    th.className = sorted ? (sortUp ? "sorted-up" : "sorted-down") : "";
    th.setAttribute("aria-sort", sorted ? (sortUp ? "ascending" : "descending") : "none");
  });
  tbody.textContent = "";
  for (const row of rows) {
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
    tbody.appendChild(tr);
  }
}

