// Escaping for addresses: a text as one segment, and an absolute path as a file address whose
// separators stay while every other reserved byte is escaped.
#include "platform/engine/web/UrlEscape.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(UrlEscapeTest, SegmentsAndFilePathsEscapeEveryReservedByte) {
  struct Case {
    std::string text;
    std::string segment;
    std::string file;
  };
  const Case cases[] = {
      {"/home/ada/Player.log", "%2Fhome%2Fada%2FPlayer.log", "file:///home/ada/Player.log"},
      {"/tmp/run #2/50% a?b", "%2Ftmp%2Frun%20%232%2F50%25%20a%3Fb", "file:///tmp/run%20%232/50%25%20a%3Fb"},
      {"/caf\xc3\xa9/x~_-.y", "%2Fcaf%C3%A9%2Fx~_-.y", "file:///caf%C3%A9/x~_-.y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeUrl(c.text), c.segment) << c.text;
    EXPECT_EQ(FileUrl(c.text), c.file) << c.text;
  }
}

}  // namespace
}  // namespace engine
