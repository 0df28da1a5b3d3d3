// libFuzzer target for scenario-view: the input is read as a scenario
// document by the command line's own path, once for stats in each format and
// once for the timeline, and what comes out is checked: the JSON report
// parses, the table has a line per node, the picture parses as XML and its
// attributes hold only finite numbers, every output is valid UTF-8 (the
// table and CSV without NUL bytes), and a refusal is one line that says why.
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/text_escape.h"
#include "common/utf8_text.h"
#include "rapidjson/document.h"
#include "view/view_command.h"
#include "view/view_run.h"

namespace {

// Runs `command` over the input; returns whether it made a text.
bool run(const ViewCommand& command, const uint8_t* data, size_t size,
         std::string* text) {
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (in == nullptr) return false;
  std::string err;
  const bool done = run_view_command(command, in, text, &err);
  std::fclose(in);
  // Every output is valid UTF-8; the table and CSV carry no NUL byte.
  if (done &&
      (!is_utf8(*text) || (command.action == ViewAction::kStats &&
                           command.report.format != ReportFormat::kJson &&
                           text->find('\0') != std::string::npos))) {
    __builtin_trap();
  }
  if (!done &&
      (err.empty() || escape_text(err).find('\n') != std::string::npos)) {
    __builtin_trap();  // a refusal is one line that says why
  }
  return done;
}

size_t lines(const std::string& text) {
  size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

// Whether every attribute value of the SVG is free of "nan" and "inf".
bool finite_attributes(const std::string& svg) {
  for (size_t at = svg.find("=\""); at != std::string::npos;
       at = svg.find("=\"", at + 2)) {
    const size_t end = svg.find('"', at + 2);
    const std::string value = svg.substr(at + 2, end - at - 2);
    if (value.find("nan") != std::string::npos ||
        value.find("inf") != std::string::npos) {
      return false;
    }
  }
  return true;
}

// Whether the SVG is a well-formed XML document.
bool parses_as_xml(const std::string& svg) {
  xmlDocPtr doc = xmlReadMemory(
      svg.data(), static_cast<int>(svg.size()), "plot.svg", nullptr,
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return false;
  xmlFreeDoc(doc);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ViewCommand command;
  command.action = ViewAction::kStats;
  command.report.format = ReportFormat::kJson;
  std::string json;
  if (run(command, data, size, &json)) {
    rapidjson::Document report;
    report.Parse(json.c_str(), json.size());
    if (report.HasParseError()) __builtin_trap();
    const size_t nodes = report["files"][0]["nodes"].Size();
    command.report.format = ReportFormat::kTable;
    std::string table;
    // A line per node, the header and the total: keys cannot break a line.
    if (!run(command, data, size, &table) || lines(table) != nodes + 2) {
      __builtin_trap();
    }
    command.report.format = ReportFormat::kCsv;
    std::string csv;
    if (!run(command, data, size, &csv)) __builtin_trap();
    command.report.summary = true;
    if (!run(command, data, size, &csv) || lines(csv) != 2) __builtin_trap();
    command.report.summary = false;
  }
  command.action = ViewAction::kPlot;
  command.plot.nodes = 4;
  command.plot.max_bars = 50;
  for (bool until : {false, true}) {
    command.plot.has_until = until;
    command.plot.until = 100;
    std::string svg;
    if (run(command, data, size, &svg) &&
        (!finite_attributes(svg) || !parses_as_xml(svg))) {
      __builtin_trap();
    }
  }
  return 0;
}
