// Decoding: the page's data from base64, and each node's wake-ups from the
// bytes that encode_wakeups (view/timeline_page.cpp) writes.

// The wake-ups: each node's starts and lengths, decoded from base64, in
// one text or in parts (each base64 of its own, which a big page needs: a
// string holds at most 2^29 characters), into one array.
/** @param {string | string[]} text @returns {Uint8Array} */
function decode(text) {
  const parts = (Array.isArray(text) ? text : [text]).map((t) => t.trim());
  let size = 0;
  for (const t of parts) size += t.length / 4 * 3 - (t.endsWith("==") ? 2 : t.endsWith("=") ? 1 : 0);
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const t of parts) {
    const raw = atob(t);
    for (let i = 0; i < raw.length; ++i) bytes[at++] = raw.charCodeAt(i);
  }
  return bytes;
}
// The wake-ups of the node whose encoding begins at bytes[offset].
/** @param {Uint8Array} bytes @param {number} offset @returns {{starts: Float64Array, lengths: Float64Array}} */
function readNode(bytes, offset) {
  let at = offset;
  function varint() {
    let value = 0, scale = 1, b;
    do { b = bytes[at++]; value += (b & 127) * scale; scale *= 128; } while (b & 128);
    return value;
  }
  const mode = bytes[at++], n = varint();
  const starts = new Float64Array(n), lengths = new Float64Array(n);
  if (mode === 1) {
    const view = new DataView(bytes.buffer, at, 16 * n);
    for (let i = 0; i < n; ++i) starts[i] = view.getFloat64(8 * i, true);
    for (let i = 0; i < n; ++i) lengths[i] = view.getFloat64(8 * (n + i), true);
  } else {
    let t = 0;
    for (let i = 0; i < n; ++i) {
      // The sign from the first byte's low bit, the rest halved as read:
      // a zigzag value above 2^53 would lose that bit as a double.
      const first = bytes[at++], negative = first & 1;
      let half = (first & 127) >> 1, scale = 64, b = first;
      while (b & 128) { b = bytes[at++]; half += (b & 127) * scale; scale *= 128; }
      t += negative ? -(half + 1) : half;
      starts[i] = t;
    }
    let i = 0;
    for (let runs = varint(); runs > 0; --runs) {
      const length = varint();
      for (let count = varint(); count > 0; --count) lengths[i++] = length;
    }
  }
  return { starts, lengths };
}
