// The page's frame: its sizes, its step of zoom and what the page holds.

const LABEL = 110, ROW = 18, AXIS = 48, RIGHT = 20;
const ZOOM = 1.25;  // one wheel step or button press
const meta = JSON.parse(document.getElementById("meta").textContent);
const figures = JSON.parse(document.getElementById("figures-data").textContent);

// One of the filter's fields by its id: its input or select.
/** @param {string} id @returns {HTMLInputElement | HTMLSelectElement} */
function field(id) { return /** @type {HTMLInputElement | HTMLSelectElement} */ (document.getElementById(id)); }

