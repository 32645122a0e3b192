/*
 * Splits status texts with StreamStatusReport::Parse and checks each resulting part, with no panel
 * involved. Blank lines are dropped first; after that the position decides what the first two
 * lines are, header and summary, and from the third line on the key before the colon decides.
 * Known keys fill the rows and the word list, and unknown ones are collected as further lines.
 * Each Parse starts afresh, so one object can be used for many texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ui/pages/StreamStatusReport.h"

namespace appweave::ui {
namespace {

// The blank second line must not count as a line, or Sending would lose its place as the summary.
// Bones and Latency have no row of their own and stand on either side of the device list.
constexpr const char* kFullReport =
    "STREAM: Live | port 14043 | extra\r\n"
    "\r\n"
    "Sending: 60 fps\r\n"
    "Target: 127.0.0.1:14043 | second port off\n"
    "Rate: 59.8 Hz | 0 dropped\n"
    "Format: format 1\n"
    "Bones: 55\n"
    "Devices: gloveL left01234 | gloveR right5678 | tracker t\n"
    "Latency: 4 ms\n";

TEST(StreamStatusReportTest, AFullReportFillsEveryPartAndCarriageReturnsAndBlankLinesAreDropped) {
  StreamStatusReport report;
  report.Parse(kFullReport);
  EXPECT_TRUE(report.HasLines);
  EXPECT_EQ(report.Header, "Live");
  // The header's third part, extra, is not kept.
  EXPECT_EQ(report.HeaderDetail, "port 14043");
  EXPECT_EQ(report.SummaryName, "Sending");
  EXPECT_EQ(report.SummaryValue, "60 fps");
  EXPECT_TRUE(report.Rows[0].Present);
  EXPECT_EQ(report.Rows[0].Main, "127.0.0.1:14043");
  EXPECT_EQ(report.Rows[0].Second, "second port off");
  EXPECT_EQ(report.Rows[1].Main, "59.8 Hz");
  EXPECT_EQ(report.Rows[1].Second, "0 dropped");
  EXPECT_EQ(report.Rows[2].Main, "format 1");
  EXPECT_EQ(report.Rows[2].Second, "");
  // Unkeyed lines are joined in their order with one line feed between them and none at the end.
  EXPECT_EQ(report.FurtherLines, "Bones: 55\nLatency: 4 ms");
  EXPECT_TRUE(report.HasWordList);
  EXPECT_EQ(report.WordCount, 3u);
  EXPECT_EQ(report.Words[0].Name, "gloveL");
  EXPECT_EQ(report.Words[0].Value, "left0");  // the last four characters are not shown
  EXPECT_EQ(report.Words[1].Value, "right");
  EXPECT_EQ(report.Words[2].Name, "tracker");
  EXPECT_EQ(report.Words[2].Value, "");       // shorter than its hidden ending

  // The same report with bare line feeds reads the same.
  StreamStatusReport bare;
  std::string text = kFullReport;
  std::erase(text, '\r');
  bare.Parse(text);
  EXPECT_EQ(bare.Header, report.Header);
  EXPECT_EQ(bare.FurtherLines, report.FurtherLines);
  EXPECT_EQ(bare.Words[1].Value, report.Words[1].Value);
}

// Only lines 3 and later are keyed: a header or a summary that happens to start with a key names
// no row, no device and no further line, and the first keyed line of a key wins.
TEST(StreamStatusReportTest, KeyedLinesStartAtTheThirdLine) {
  StreamStatusReport report;
  // The first two lines use row keys on purpose. The header is still split at the bar, while the
  // summary keeps the bar in its value.
  report.Parse(
      "Format: header | detail\n"
      "Target: 10.0.0.1:1 | summary\n"
      "Rate: 30 Hz | 1 dropped\n"
      "Rate: 99 Hz | later\n"
      "Devices: gloveL left01234\n");
  EXPECT_EQ(report.Header, "header");
  EXPECT_EQ(report.SummaryName, "Target");
  EXPECT_EQ(report.SummaryValue, "10.0.0.1:1 | summary");
  EXPECT_FALSE(report.Rows[0].Present);
  EXPECT_TRUE(report.Rows[1].Present);
  EXPECT_EQ(report.Rows[1].Main, "30 Hz");
  EXPECT_EQ(report.Rows[1].Second, "1 dropped");
  EXPECT_FALSE(report.Rows[2].Present);
  EXPECT_EQ(report.Rows[2].Main, "");
  // The second Rate line is dropped altogether; it neither replaces the first nor ends up here.
  EXPECT_EQ(report.FurtherLines, "");
  EXPECT_EQ(report.WordCount, 1u);

  // A device list in the summary's place is no word list.
  report.Parse("STREAM: Live\nDevices: gloveL left01234\n");
  // The same object held one word a moment ago, so this also shows the count going back to 0.
  EXPECT_FALSE(report.HasWordList);
  EXPECT_EQ(report.WordCount, 0u);
}

TEST(StreamStatusReportTest, MissingPartsBecomeEmptyAndAReusedReportForgetsThePreviousOne) {
  StreamStatusReport report;
  // Fills the parts first, so anything a later Parse fails to reset shows up as a leftover.
  report.Parse(kFullReport);
  struct Case {
    const char* text;
    bool hasLines;
    const char* header;
    const char* summaryName;
    const char* summaryValue;
    const char* rowMain;
    const char* rowSecond;
    const char* word;
    const char* wordValue;
  };
  // A first line without a colon gives no header, while a summary without one becomes the name
  // with an empty value. In the last case abcd is exactly four characters long, so nothing of it
  // remains.
  const Case cases[] = {
      {"", false, "", "", "", "", "", "", ""},
      {"\r\n\n", false, "", "", "", "", "", "", ""},
      {"STREAM: Only a header", true, "Only a header", "", "", "", "", "", ""},
      {"short\nno separator\nTarget: host only\nDevices: lonely", true, "", "no separator", "", "host only", "",
       "lonely", ""},
      {"STREAM: x\nS: v\nTarget: a | \nDevices: n abcd", true, "x", "S", "v", "a", "", "n", ""},
  };
  for (const Case& c : cases) {
    report.Parse(c.text);
    EXPECT_EQ(report.HasLines, c.hasLines) << c.text;
    EXPECT_EQ(report.Header, c.header) << c.text;
    EXPECT_EQ(report.HeaderDetail, "") << c.text;
    EXPECT_EQ(report.SummaryName, c.summaryName) << c.text;
    EXPECT_EQ(report.SummaryValue, c.summaryValue) << c.text;
    EXPECT_EQ(report.Rows[0].Main, c.rowMain) << c.text;
    EXPECT_EQ(report.Rows[0].Second, c.rowSecond) << c.text;
    EXPECT_FALSE(report.Rows[1].Present) << c.text;
    EXPECT_EQ(report.Words[0].Name, c.word) << c.text;
    EXPECT_EQ(report.Words[0].Value, c.wordValue) << c.text;
    // The full report had put gloveR here, and none of these texts has a second word.
    EXPECT_EQ(report.Words[1].Name, "") << c.text;
  }
}

}  // namespace
}  // namespace appweave::ui
