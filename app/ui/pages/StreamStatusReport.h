// `StreamStatusReport`: the stream sender's multi-line status report, read into the parts the
// stream control section shows: a header and its detail, a summary name and value, three keyed
// rows (rows 1 and 2 with a second value), the further keyed lines and up to three words.
//
// Lines are split at line feeds, a trailing carriage return removed and empty lines dropped. Any
// part the report lacks is empty rather than an error: a report of one line has no summary; a
// header shorter than its tag has no text; a summary or row value without its separator keeps the
// whole text as the first part and an empty second; a word without a blank is all name; a word
// text shorter than its hidden ending is empty. Parse reuses the report's storage, so refreshing
// a report of the same shape does not allocate. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace appweave::ui {

struct StreamStatusReport {
  struct Row {
    bool Present = false;
    std::string Main;
    std::string Second;
  };
  struct Word {
    std::string Name;
    std::string Value;
  };

  bool HasLines = false;
  std::string Header;
  std::string HeaderDetail;
  std::string SummaryName;
  std::string SummaryValue;
  std::array<Row, 3> Rows;
  std::string FurtherLines;
  bool HasWordList = false;
  std::size_t WordCount = 0;   // words in the list (only the first three are kept)
  std::array<Word, 3> Words;

  // Reads text into this report, replacing what it held.
  void Parse(std::string_view text);

  // The value of the first keyed line (third line on) that begins with key and the key
  // separator; none when there is no such line.
  static std::optional<std::string_view> LookupValue(const std::vector<std::string_view>& keyedLines,
                                                     std::string_view key);

 private:
  std::vector<std::string_view> lines_;  // views into the text of the current Parse
};

}  // namespace appweave::ui
