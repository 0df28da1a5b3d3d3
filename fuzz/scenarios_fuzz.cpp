// libFuzzer target: the input's bytes, split at NUL bytes, are the arguments
// after the program name; the run goes through the generator's whole path in
// memory: count, conversions, checks, document, text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/utf8_text.h"
#include "generator/json_text.h"
#include "generator/scenario_admission.h"
#include "generator/scenario_document.h"
#include "generator/scenario_parameters.h"

namespace {

// Documents past this estimate are refused as too large, which keeps every
// input to a fraction of a second.
constexpr MemoryLimit kFuzzLimit{uint64_t{48} << 20, "fuzzing limit"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      pieces.emplace_back();
    } else {
      pieces.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv = {"scenarios"};
  for (const std::string& piece : pieces) argv.push_back(piece.c_str());
  const int argc = static_cast<int>(argv.size());
  if (argc != kArgumentCount + 1) {
    if (usage_line(argv[0]).empty()) std::abort();
    return 0;
  }
  ScenarioParameters params;
  std::string err;
  if (!parse_scenario_parameters(argc, argv.data(), &params, &err)) return 0;
  if (check_scenario(params, kFuzzLimit, &err) != Verdict::kAccepted) return 0;
  std::srand(static_cast<unsigned>(params.seed));
  ScenarioDocument document = build_scenario_document(params);
  ScenarioText text;
  if (!render_scenario(document, &text)) std::abort();  // checked up front
  if (!is_utf8(text.view())) std::abort();
  // Small documents are also rendered by the library's own writer: the two
  // texts must agree byte for byte.
  if (text.size < (size_t{1} << 20)) {
    std::string stock;
    if (!render_with_pretty_writer(document, &stock) || text.view() != stock) {
      std::abort();
    }
  }
  // Every run renders while it gives each node's memory back: the same text.
  ScenarioText released;
  if (!render_consuming_scenario(std::move(document), &released) ||
      released.view() != text.view()) {
    std::abort();
  }
  return 0;
}
