#include "study/reference_curve.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "common/text_escape.h"

namespace {

// Gives one field more than there are commas: "2, -4 ," becomes "2", "-4" and "". Quotes have no
// special meaning, so a comma always separates.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (true) {
    const size_t comma = line.find(',', at);
    std::string field = line.substr(
        at, comma == std::string::npos ? std::string::npos : comma - at);
    const size_t first = field.find_first_not_of(" \t");
    const size_t last = field.find_last_not_of(" \t");
    fields.push_back(first == std::string::npos
                         ? ""
                         : field.substr(first, last - first + 1));
    if (comma == std::string::npos) return fields;
    at = comma + 1;
  }
}

// Reads a finite number into *value, or fills *why. A number too small for
// a double (a subnormal, or one that reads as 0) is refused as the
// generator's strict reals refuse it, as underflowing.
bool finite_number(const std::string& text, double* value, std::string* why) {
  char* end = nullptr;
  errno = 0;
  *value = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(*value)) {
    *why = "is not a finite number";
    return false;
  }
  if (errno == ERANGE) {
    *why = "underflows the range of a double";
    return false;
  }
  return true;
}

// Adds the point of `fields` to the curve of its name.
bool add_row(const std::vector<std::string>& fields, const std::string& where,
             const std::string& fallback, std::vector<PlotSeries>* curves,
             std::string* err) {
  if (fields.size() != 2 && fields.size() != 3) {
    *err = where + ": x,y or x,y,name, not " + std::to_string(fields.size()) +
           " columns";
    return false;
  }
  PlotPoint p;
  for (int i = 0; i < 2; ++i) {
    std::string why;
    if (!finite_number(fields[i], i == 0 ? &p.x : &p.y, &why)) {
      *err = where + ": " + (i == 0 ? "x" : "y") + " " + why + ": " +
             quote_text(fields[i]);
      return false;
    }
  }
  const std::string name =
      fields.size() == 3 && !fields[2].empty() ? fields[2] : fallback;
  for (PlotSeries& curve : *curves) {
    if (curve.label == name) {
      curve.points.push_back(p);
      return true;
    }
  }
  PlotSeries curve;
  curve.label = name;
  curve.reference = true;
  curve.points.push_back(p);
  curves->push_back(std::move(curve));
  return true;
}

}  // namespace

bool read_reference_curves(const std::string& path, const std::string& text,
                           const std::string& fallback,
                           std::vector<PlotSeries>* curves, std::string* err) {
  curves->clear();
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (size_t number = 1; at < text.size(); ++number) {
    const size_t end = text.find('\n', at);
    std::string line = text.substr(
        at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    const std::vector<std::string> fields = fields_of(line);
    if (number == 1 && fields.size() >= 2 && fields[0] == "x" &&
        fields[1] == "y" && (fields.size() == 2 || fields[2] == "name")) {
      continue;
    }
    if (!add_row(fields, path + ":" + std::to_string(number), fallback, curves,
                 err)) {
      return false;
    }
  }
  if (curves->empty()) {
    *err = path + ": no points";
    return false;
  }
  // A curve is drawn through its points in increasing x, wherever its rows
  // lie in the file; rows of one x keep the file's order.
  for (PlotSeries& curve : *curves) {
    std::stable_sort(
        curve.points.begin(), curve.points.end(),
        [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
  }
  return true;
}
