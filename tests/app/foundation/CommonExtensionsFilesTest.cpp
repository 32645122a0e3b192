/*
 * Checks directory naming on the real file system and the binary format for lists and text on
 * in-memory streams. Each value is a four-byte little-endian count followed by its elements; for
 * text the count is in UTF-16 units while the payload is UTF-8. Readers separate two failures: a
 * stream that ends too soon throws EndOfStreamError, and content that cannot be valid throws
 * InvalidDataError.
 */
#include "app/foundation/CommonExtensionsFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"

namespace appweave {
namespace {

namespace CE = CommonExtensions;
namespace fs = std::filesystem;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(CommonExtensionsFilesTest, UniqueDirectoryTakesTheFirstFreeName) {
  // The process id keeps parallel runs apart, and clearing the folder first matters because a
  // leftover would shift which name is free.
  const fs::path dir = fs::path(::testing::TempDir()) / ("unique_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string base = (dir / "take").string();
  EXPECT_EQ(CE::CreateUniqueDirectory(base), base);  // parents created too
  EXPECT_EQ(CE::CreateUniqueDirectory(base), CE::UniqueDirectoryCandidate(base, 1));
  // Candidate 1 was taken by the call above and 2 is taken here, so the next free one is 3.
  fs::create_directories(CE::UniqueDirectoryCandidate(base, 2));
  EXPECT_EQ(CE::CreateUniqueDirectory(base), CE::UniqueDirectoryCandidate(base, 3));
  EXPECT_TRUE(fs::is_directory(CE::UniqueDirectoryCandidate(base, 3)));
  fs::remove_all(dir);
}

TEST(CommonExtensionsFilesTest, ListsRoundTripWithTheDocumentedLayout) {
  std::stringstream s;
  CE::WriteIntList(s, {1, -2});
  // Count 2, then 1, then -2 in two's complement, lowest byte first: 0xFFFFFFFE becomes FE FF FF
  // FF.
  EXPECT_EQ(s.str(), Bytes({2, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(CE::ReadIntList(s), (std::vector<int32_t>{1, -2}));

  std::stringstream b;
  CE::WriteBoolList(b, {true, false, true});
  EXPECT_EQ(b.str(), Bytes({3, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(CE::ReadBoolList(b), (std::vector<bool>{true, false, true}));

  std::stringstream v;
  CE::WriteVector3List(v, {{1, 2, 3}, {-0.5f, 0, 1e9f}});
  EXPECT_EQ(v.str().size(), 4u + 2 * 12);
  const auto vs = CE::ReadVector3List(v);
  ASSERT_EQ(vs.size(), 2u);
  EXPECT_EQ(vs[1].x, -0.5f);
  EXPECT_EQ(vs[1].z, 1e9f);
}

TEST(CommonExtensionsFilesTest, TextCountsUtf16UnitsAndRoundTrips) {
  struct Row {
    std::string text;
    int units;
  };
  // The emoji takes two UTF-16 units, so the last row counts 1 + 2 + 1 = 4 although its UTF-8 form
  // has 6 bytes.
  const Row rows[] = {{"", 0}, {"take 01", 7}, {"Größe", 5}, {"日本", 2}, {"a😀b", 4}};
  for (const Row& r : rows) {
    std::stringstream s;
    CE::WriteText(s, r.text);
    EXPECT_EQ(static_cast<unsigned char>(s.str()[0]), r.units) << r.text;
    EXPECT_EQ(s.str().size(), 4 + r.text.size());
    EXPECT_EQ(CE::ReadText(s), r.text);
  }
  std::stringstream bad;
  // 0xC3 opens a two-byte sequence whose second byte is absent.
  EXPECT_THROW(CE::WriteText(bad, "\xC3"), InvalidDataError);
}

TEST(CommonExtensionsFilesTest, ReadersRejectMalformedInput) {
  struct Row {
    const char* name;
    std::string bytes;
    int kind;  // 0 end of stream, 1 invalid data
  };
  // The rows fit all four readers because the count comes first in each format. The huge count is
  // 2147483647 with three bytes behind it, and it must end as a short stream like any smaller one.
  const Row rows[] = {
      {"empty", "", 0},
      {"short count", Bytes({1, 0}), 0},
      {"negative count", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 1},
      {"huge count, little data", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}), 0},
      {"truncated element", Bytes({3, 0, 0, 0, 1, 0}), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto check = [&](auto read) {
      std::stringstream s(r.bytes);
      if (r.kind == 0) {
        EXPECT_THROW(read(s), EndOfStreamError);
      } else {
        EXPECT_THROW(read(s), InvalidDataError);
      }
    };
    check([](std::istream& s) { return CE::ReadIntList(s); });
    check([](std::istream& s) { return CE::ReadBoolList(s); });
    check([](std::istream& s) { return CE::ReadVector3List(s); });
    check([](std::istream& s) { return CE::ReadText(s); });
  }
  // Malformed UTF-8, and a four-byte character that does not fit the announced count.
  std::stringstream lone(Bytes({1, 0, 0, 0, 0x80}));
  EXPECT_THROW(CE::ReadText(lone), InvalidDataError);
  std::stringstream split(Bytes({1, 0, 0, 0, 0xF0, 0x9F, 0x98, 0x80}));
  EXPECT_THROW(CE::ReadText(split), InvalidDataError);
}

TEST(CommonExtensionsFilesTest, EveryTruncationIsReportedAsEndOfStream) {
  struct Row {
    const char* name;
    std::function<void(std::ostream&)> write;
    std::function<void(std::istream&)> read;
  };
  const Row rows[] = {
      {"ints", [](std::ostream& s) { CE::WriteIntList(s, {7, -1, 1 << 30}); },
       [](std::istream& s) { CE::ReadIntList(s); }},
      {"bools", [](std::ostream& s) { CE::WriteBoolList(s, {true, false}); },
       [](std::istream& s) { CE::ReadBoolList(s); }},
      {"vectors", [](std::ostream& s) { CE::WriteVector3List(s, {{1, 2, 3}, {4, 5, 6}}); },
       [](std::istream& s) { CE::ReadVector3List(s); }},
      {"text", [](std::ostream& s) { CE::WriteText(s, "Größe 😀"); },
       [](std::istream& s) { CE::ReadText(s); }},
  };
  for (const Row& r : rows) {
    std::stringstream full;
    r.write(full);
    const std::string bytes = full.str();
    // Cuts fall inside the count, inside an element and, for the text, inside a multi-byte
    // character, which must still be reported as end of stream rather than as malformed UTF-8.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      std::stringstream prefix(bytes.substr(0, n));
      EXPECT_THROW(r.read(prefix), EndOfStreamError) << r.name << " cut at " << n;
    }
    std::stringstream whole(bytes);
    EXPECT_NO_THROW(r.read(whole)) << r.name;
  }
}

}  // namespace
}  // namespace appweave
