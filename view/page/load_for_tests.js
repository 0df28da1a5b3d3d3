// Loads files of the page's script for node's tests: each run as a script,
// in strict mode as in the page, in this process's own global scope, so
// that the functions of one are seen by the next, as in the page's one
// function that joins them. Returns the global scope.
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

/** @param {...string} names files of view/page/, "decode.js" say */
function loadPage(...names) {
  for (const name of names) {
    const file = path.join(__dirname, name);
    // On the first line, so that the lines of errors are the file's own.
    vm.runInThisContext('"use strict"; ' + fs.readFileSync(file, "utf8"), { filename: file });
  }
  return globalThis;
}
module.exports = { loadPage };
