// The roles' colours of the bars, one set a theme, and WCAG's contrast
// ratio between two colours, from their relative luminance.

// A receiver's bar, the sender's and a receiver's time shared with the
// sender, in each theme: the receiver's at least 3:1 from the ground and
// from either other (the sender's and the meeting's differ by hue alone,
// never drawn in one row), each of the others at least 3:1 from its ground.
/** @param {string} theme "light" or "dark" @returns {{receiver: string, sender: string, meeting: string}} */
function roleColours(theme) {
  return theme === "dark" ? { receiver: "#176cb9", sender: "#ffb471", meeting: "#69db7c" }
                          : { receiver: "#6294db", sender: "#762903", meeting: "#144d1f" };
}
// The relative luminance of "#rrggbb", 0 (black) to 1 (white).
/** @param {string} hex @returns {number} */
function relativeLuminance(hex) {
  const light = [1, 3, 5].map((i) => {
    const c = parseInt(hex.slice(i, i + 2), 16) / 255;
    return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
  });
  return 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
}
// The contrast ratio of two "#rrggbb" colours, 1 to 21.
/** @param {string} x @param {string} y @returns {number} */
function contrastRatio(x, y) {
  const p = relativeLuminance(x) + 0.05, q = relativeLuminance(y) + 0.05;
  return Math.max(p, q) / Math.min(p, q);
}
