// Entry point for the stream status report reader: the input is a report text given to
// StreamStatusReport::Parse twice over one report (the second parse must give the same parts, so
// no part survives from an earlier report), and each part is a piece of the input.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/ui/pages/StreamStatusReport.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  appweave::ui::StreamStatusReport report;
  report.Parse(text);
  const std::string header = report.Header;
  const std::string further = report.FurtherLines;
  const std::size_t words = report.WordCount;
  report.Parse("STREAM: other | detail\nA: b\nTarget: t | u\nDevices: w xxxxx");
  report.Parse(text);
  Require(report.Header == header && report.FurtherLines == further && report.WordCount == words,
          "a second parse of the same text differs");
  Require(report.HasLines || (report.Header.empty() && report.SummaryName.empty()), "parts without lines");
  Require(report.Header.size() <= size && report.SummaryValue.size() <= size, "a part longer than the input");
  Require(text.find(report.Header) != std::string_view::npos, "a header that is not in the input");
  for (const auto& word : report.Words) Require(text.find(word.Name) != std::string_view::npos, "a word not in the input");
  return 0;
}
