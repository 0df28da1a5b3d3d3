/*
 * Finds how many tasks one Slurm array job may have and checks a planned number against it.
 * ask_max_array_size runs scontrol and hands its output to read_max_array_size; if either fails,
 * the default stands in and the reason goes into the note. slices_fit takes the limit as a plain
 * number and asks nothing itself.
 */
#include "run/slurm_config.h"

#include <vector>

#include "common/option_values.h"
#include "common/text_escape.h"
#include "run/slurm_queue.h"

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(kBlanks);
  return text.substr(start, end - start + 1);
}

}  // namespace

bool read_max_array_size(std::string_view text, uint64_t* size,
                         std::string* err) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed must empty the text: npos + 1 wraps to 0, and the same line
    // would be read for ever.
    text = end == std::string_view::npos ? "" : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The whole key is compared, so MaxArraySizeX is passed over.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos ||
        trimmed(line.substr(0, equals)) != "MaxArraySize") {
      continue;
    }
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (!read_whole_number(value, 0, UINT64_MAX, size)) {
      *err = "scontrol's MaxArraySize is no whole number: " +
             quote_text(line.substr(0, 200));
      return false;
    }
    return true;
  }
  *err = "scontrol's configuration has no MaxArraySize";
  return false;
}

void ask_max_array_size(double seconds, uint64_t* size, std::string* note) {
  std::string out, why;
  note->clear();
  if (run_slurm_tool({"scontrol", "show", "config"}, seconds, &out, &why) &&
      read_max_array_size(out, size, &why)) {
    return;
  }
  *size = kDefaultMaxArraySize;
  *note = "cannot ask Slurm for its MaxArraySize (" + why +
          "); taking Slurm's default, " + std::to_string(kDefaultMaxArraySize);
}

bool slices_fit(uint64_t asked, uint64_t slices, uint64_t max_array_size,
                std::string* err) {
  // The number of slices alone decides; asked just words the message.
  if (slices <= max_array_size) return true;
  *err = (asked == 0 ? "" : "--slices " + std::to_string(asked) + ": ") +
         "this Slurm's MaxArraySize is " + std::to_string(max_array_size);
  if (max_array_size == 0) *err += ": it takes no array job";
  return false;
}
