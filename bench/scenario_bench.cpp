// Build and render phases of the generator, with the JSON library's stock
// PrettyWriter beside the generator's own rendering.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "generator/json_text.h"
#include "generator/scenario_document.h"

namespace {

// 100 nodes x 10,000 periods: the large workload's nodes, a tenth of its
// periods (about 47 MB of text).
ScenarioParameters workload() {
  ScenarioParameters p;
  p.seed = 7;
  // With `wakeupevery` this sets the periods per node, 100000 / 10 = 10,000, a count
  // BM_BuildDocument repeats as a literal.
  p.simtime = 100000;
  p.wakeupevery = 10;
  p.wakeupfor = 4;
  p.n_nodes = 100;
  p.extended = true;
  p.pon = 2.5;
  p.prx = 0.00002;
  p.ptx = 1.5e-7;
  p.datasize = 32;
  p.bitrate = "250kbps";
  p.hintsize = 16;
  p.latency = 0.5;
  return p;
}

void BM_BuildDocument(benchmark::State& state) {
  const ScenarioParameters p = workload();
  for (auto _ : state) {
    // Reseeded on every pass, so each iteration starts from the same std::rand state.
    std::srand(static_cast<unsigned>(p.seed));
    ScenarioDocument document = build_scenario_document(p);
    benchmark::DoNotOptimize(document);
  }
  // One item is one node's period: 100 x 10,000 = 1,000,000 per iteration. Change the 10000
  // whenever workload()'s simtime or wakeupevery changes.
  state.SetItemsProcessed(state.iterations() * p.n_nodes * 10000);
}
BENCHMARK(BM_BuildDocument)->Unit(benchmark::kMillisecond);

void BM_RenderScenario(benchmark::State& state) {
  std::srand(7);
  // Built before the loop, so only rendering is timed.
  const ScenarioDocument document = build_scenario_document(workload());
  size_t bytes = 0;
  for (auto _ : state) {
    // Constructed and destroyed inside the loop, so both count towards the time.
    ScenarioText text;
    render_scenario(document, &text);
    bytes = text.size;
    benchmark::DoNotOptimize(text.data.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RenderScenario)->Unit(benchmark::kMillisecond);

void BM_RenderWithPrettyWriter(benchmark::State& state) {
  // The same seed and workload as BM_RenderScenario, so both renderers get like input.
  std::srand(7);
  const ScenarioDocument document = build_scenario_document(workload());
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text;
    render_with_pretty_writer(document, &text);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  // The last pass's size stands for all, as the document never changes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RenderWithPrettyWriter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
