/*
 * Applies plot's look options to series and settings that the caller already holds. The legend and
 * the reference file work on the list of lines and can fail, returning false with a message in
 * *err; the look only overwrites fields of the settings and cannot fail.
 */
#include "study/plot_look.h"

#include <algorithm>

#include "common/file_text.h"
#include "common/text_escape.h"
#include "study/reference_curve.h"

// Items take effect as they are read, so after a false return the lines named before the bad item
// are already renamed.
bool apply_legend(const std::string& legend, std::vector<PlotSeries>* series,
                  std::string* err) {
  size_t at = 0;
  // Running while at equals the size lets a trailing comma yield one last, empty item, which is
  // then refused: in "a=1:x," the second item starts at 6, the string's size. Without that comma,
  // at ends one past the size and the loop stops.
  while (!legend.empty() && at <= legend.size()) {
    const size_t comma = std::min(legend.find(',', at), legend.size());
    const std::string item = legend.substr(at, comma - at);
    at = comma + 1;
    // The first colon splits, so a name may hold colons but a key cannot.
    const size_t colon = item.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == item.size()) {
      *err =
          "--legend takes KEY:NAME items joined by commas: " + quote_text(item);
      return false;
    }
    const std::string key = item.substr(0, colon);
    bool found = false;
    std::string keys;
    for (PlotSeries& line : *series) {
      if (line.reference) continue;
      keys += (keys.empty() ? "" : ", ") + line.key;
      if (line.key != key) continue;
      // The loop goes on after a match, so every line with this key is renamed.
      line.label = line.full_label = item.substr(colon + 1);
      found = true;
    }
    if (!found) {
      *err = "--legend: no line is " + quote_text(key) +
             " (the lines: " + (keys.empty() ? "one, without a key" : keys) +
             ")";
      return false;
    }
  }
  return true;
}

bool add_reference(const std::string& path, std::vector<PlotSeries>* series,
                   std::string* err) {
  std::string text;
  std::vector<PlotSeries> curves;
  const size_t slash = path.rfind('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // A file called just ".csv" keeps its name, which would otherwise become empty.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) {
    name.resize(name.size() - 4);
  }
  if (!read_file_text(path, 64 << 20, &text, err) ||
      !read_reference_curves(path, text, name, &curves, err)) {
    *err = "--reference: " + *err;
    return false;
  }
  // The curves are gathered apart and joined only here, so a refused file leaves *series
  // unchanged.
  series->insert(series->end(), curves.begin(), curves.end());
  return true;
}

void apply_look(const PlotLook& look, PlotSettings* settings) {
  if (look.title_given) settings->title = look.title;
  if (look.x_label_given) settings->x_label = look.x_label;
  if (look.y_label_given) settings->y_label = look.y_label;
  // These have no "given" flag: look's values always replace those in *settings.
  settings->width = look.width;
  settings->height = look.height;
  settings->font_size = look.font_size;
  // Dividing by 72.0 keeps the fraction: 144 gives 2 and 108 gives 1.5.
  settings->resolution = look.picture == "png" ? look.dpi / 72.0 : 1;
}
