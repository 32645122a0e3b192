/*
 * Splits a multi-line status text into named parts, by position for the first two lines and by key
 * from the third on. Parse collects the non-empty lines as views into the caller's text, then
 * copies the parts into the report's own strings. The views in lines_ are therefore good only as
 * long as that text lives, while the strings stay valid until the next Parse.
 */
#include "app/ui/pages/StreamStatusReport.h"

#include <algorithm>

#include "app/ui/pages/PageTexts.h"

namespace appweave::ui {

namespace {

namespace texts = PageTexts;

// The text before the first separator and the text after it; all of text and nothing when the
// separator is missing.
std::pair<std::string_view, std::string_view> CutAt(std::string_view text, std::string_view separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + separator.size())};
}

// The separator must follow the key directly, so a longer word that merely begins with the key
// does not match.
bool StartsWithKey(std::string_view line, std::string_view key) {
  return line.size() >= key.size() + texts::kReportKeySeparator.size() && line.starts_with(key) &&
         line.substr(key.size(), texts::kReportKeySeparator.size()) == texts::kReportKeySeparator;
}

}  // namespace

std::optional<std::string_view> StreamStatusReport::LookupValue(const std::vector<std::string_view>& keyedLines,
                                                                std::string_view key) {
  for (std::size_t i = 2; i < keyedLines.size(); ++i) {
    if (StartsWithKey(keyedLines[i], key)) return keyedLines[i].substr(key.size() + texts::kReportKeySeparator.size());
  }
  return std::nullopt;
}

void StreamStatusReport::Parse(std::string_view text) {
  lines_.clear();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The carriage return goes before the empty test, so a line holding nothing else is dropped
    // too.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines_.push_back(line);
  }
  HasLines = !lines_.empty();
  const std::string_view none;
  const std::string_view header =
      HasLines && lines_[0].size() > texts::kReportHeaderSkip ? lines_[0].substr(texts::kReportHeaderSkip) : none;
  // The header is cut at every separator: the first part is its text, the second its detail.
  const auto [headerText, headerRest] = CutAt(header, texts::kReportPartSeparator);
  Header.assign(headerText);
  // A third header part, if there is one, is discarded here.
  HeaderDetail.assign(CutAt(headerRest, texts::kReportPartSeparator).first);
  const auto [summaryName, summaryValue] = CutAt(lines_.size() > 1 ? lines_[1] : none, texts::kReportKeySeparator);
  SummaryName.assign(summaryName);
  SummaryValue.assign(summaryValue);

  for (std::size_t i = 0; i < Rows.size(); ++i) {
    const auto value = LookupValue(lines_, texts::kReportRowKeys[i]);
    Row& row = Rows[i];
    row.Present = value.has_value();
    // Only the first two rows are cut; a separator in the third row's value stays in Main.
    const auto [main, second] = i < 2 ? CutAt(value.value_or(none), texts::kReportPartSeparator)
                                      : std::pair{value.value_or(none), none};
    row.Main.assign(main);
    row.Second.assign(second);
  }

  FurtherLines.clear();
  for (std::size_t i = 2; i < lines_.size(); ++i) {
    const std::string_view line = lines_[i];
    const bool own = std::any_of(texts::kReportOwnPrefixes.begin(), texts::kReportOwnPrefixes.end(),
                                 [&](std::string_view prefix) { return line.starts_with(prefix); });
    // Lines with one of the listed prefixes are left out, whether or not LookupValue found a value
    // in them.
    if (own) continue;
    if (!FurtherLines.empty()) FurtherLines += texts::kReportLineJoin;
    FurtherLines += line;
  }

  const auto words = LookupValue(lines_, texts::kReportWordsKey);
  HasWordList = words.has_value();
  WordCount = 0;
  std::string_view rest = words.value_or(none);
  // Takes one word per pass. A list of two words is cut once, then the second pass finds no
  // separator and stops with WordCount 2. A key with an empty value still counts as one empty
  // word.
  while (HasWordList) {
    const auto [word, after] = CutAt(rest, texts::kReportPartSeparator);
    if (WordCount < Words.size()) {
      const auto [name, value] = CutAt(word, " ");
      Words[WordCount].Name.assign(name);
      Words[WordCount].Value.assign(
          value.size() > texts::kReportWordTrim ? value.substr(0, value.size() - texts::kReportWordTrim) : none);
    }
    // Counts on past the stored words, so WordCount can exceed the size of Words and must not be
    // used unchecked as an index.
    ++WordCount;
    if (rest.size() == word.size()) break;  // no separator left
    rest = after;
  }
  // Clears words left from an earlier report. With WordCount 1 entries 1 and 2 are emptied; with 5
  // the start is capped at 3 and nothing is.
  for (std::size_t i = std::min(WordCount, Words.size()); i < Words.size(); ++i) {
    Words[i].Name.clear();
    Words[i].Value.clear();
  }
}

}  // namespace appweave::ui
