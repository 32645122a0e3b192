/*
 * Saves, reloads and damages the preferences file to check what PlayerPrefs keeps. The fixture's
 * TempFolder redirects the data folder, so the tests never touch real preferences, and Reload
 * stands in for a process restart by dropping the values held in memory. The file is read only
 * when a value is first asked for after a Reload, so a test can put a file in place between the
 * two.
 */
#include "platform/engine/base/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/engine/base/AtomicFile.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/platform/engine/base/TempFolder.h"

namespace engine {
namespace {

// Reads in binary mode so that the comparison with the earlier content is byte for byte.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The folder member is constructed before SetUp and destroyed after TearDown, so both reloads
// happen while its environment variables are set. Reloading at both ends keeps values from leaking
// between tests, since PlayerPrefs holds them in static state.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerPrefs::Reload(); }
  void TearDown() override { PlayerPrefs::Reload(); }
  test_support::TempFolder folder;
};

TEST_F(PlayerPrefsTest, ValuesSurviveARestartWithTheirKinds) {
  PlayerPrefs::SetInt("count", -7);
  PlayerPrefs::SetFloat("scale", 0.1f);
  PlayerPrefs::SetString("host", "127.0.0.1");
  PlayerPrefs::SetString("text", "line\nwith \"quotes\" and ünïcode");
  PlayerPrefs::SetInt("replaced", 1);
  // A key holds one value of one kind, so this string takes the place of the int 1 set just
  // before.
  PlayerPrefs::SetString("replaced", "now a string");
  // TempFolder makes only the outer folder, so the "data" folder has to be created on the way to a
  // successful save.
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(PlayerPrefs::FilePath(), folder.path() + "/data/PlayerPrefs.json");

  PlayerPrefs::SetInt("unsaved", 5);
  PlayerPrefs::Reload();  // what a new process sees

  EXPECT_EQ(PlayerPrefs::GetInt("count"), -7);
  EXPECT_EQ(PlayerPrefs::GetFloat("scale"), 0.1f);
  EXPECT_EQ(PlayerPrefs::GetString("host"), "127.0.0.1");
  EXPECT_EQ(PlayerPrefs::GetString("text"), "line\nwith \"quotes\" and ünïcode");
  EXPECT_EQ(PlayerPrefs::GetString("replaced"), "now a string");
  EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
}

TEST_F(PlayerPrefsTest, TypedReadsOfAnotherKindGiveTheDefault) {
  PlayerPrefs::SetInt("i", 3);
  PlayerPrefs::SetFloat("f", 2.5f);
  PlayerPrefs::SetString("s", "4");
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    const char* asString;
  };
  // Nothing is converted between kinds: the string "4" does not read as the int 4, and the int 3
  // does not read as 3.0. The defaults -1 and "dflt" differ from the stored values, so a fallback
  // can be told from a real read.
  for (const Case c : {Case{"i", 3, -1.0f, "dflt"}, Case{"f", -1, 2.5f, "dflt"},
                       Case{"s", -1, -1.0f, "4"}, Case{"absent", -1, -1.0f, "dflt"}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1.0f), c.asFloat);
    EXPECT_EQ(PlayerPrefs::GetString(c.key, "dflt"), c.asString);
  }
  EXPECT_EQ(PlayerPrefs::GetInt("absent"), 0);
  PlayerPrefs::DeleteKey("i");
  EXPECT_FALSE(PlayerPrefs::HasKey("i"));
  EXPECT_TRUE(PlayerPrefs::HasKey("s"));
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("s"));
}

TEST_F(PlayerPrefsTest, ATornWriteLeavesTheOldFileIntact) {
  PlayerPrefs::SetString("k", "old");
  ASSERT_TRUE(PlayerPrefs::Save());
  const std::string path = PlayerPrefs::FilePath();
  const std::string before = ReadText(path);

  // A writer that dies half-way: the new bytes never reach the file's name.
  const std::string replacement = "{\"strings\":{\"k\":\"new and much longer value\"}}";
  // The replacement is 45 bytes long, so the write stops after 22. Had it gone straight to the
  // real file, the content compared below would be cut short.
  const std::string error = internal::WriteFileAtomically(
      path, replacement, internal::AtomicWriteOptions{replacement.size() / 2});
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadText(path), before);
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetString("k"), "old");

  // A save that cannot create its temporary file fails and keeps the old file too.
  std::filesystem::permissions(folder.path() + "/data", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_exec);
  // Tested while the folder is still read-only. Root passes this check despite the permissions,
  // and the save may then succeed, so the failure checks are skipped in that case.
  const bool canStillWrite = ::access((folder.path() + "/data").c_str(), W_OK) == 0;  // root
  PlayerPrefs::SetString("k", "newer");
  LogCapture log;
  const bool saved = PlayerPrefs::Save();
  // Restored before any check on the result, because the folder's contents could not be removed at
  // the end of the test otherwise.
  std::filesystem::permissions(folder.path() + "/data", std::filesystem::perms::owner_all);
  if (!canStillWrite) {
    EXPECT_FALSE(saved);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_EQ(ReadText(path), before);
  }
}

TEST_F(PlayerPrefsTest, AMalformedFileGivesEmptyPreferencesAndAWarning) {
  struct Case {
    const char* name;
    std::string text;
    size_t warnings;
    int expectedA;
  };
  // A file that does not parse gives no values at all, while a bad entry in a good file is skipped
  // alone: the 1e300 float is dropped but "a" still reads 2. The warning count is one per file,
  // even where both "a" and "c" are unusable.
  const Case cases[] = {
      {"truncated", "{\"ints\":{\"a\":1", 1, 0},
      {"not an object", "[1,2,3]", 1, 0},
      {"wrong kinds skipped", "{\"ints\":{\"a\":\"x\",\"b\":2},\"floats\":{\"c\":\"y\"}}", 1, 0},
      {"out of range int skipped", "{\"ints\":{\"a\":99999999999}}", 1, 0},
      {"out of range float skipped", "{\"floats\":{\"f\":1e300},\"ints\":{\"a\":2}}", 1, 2},
      {"valid", "{\"ints\":{\"a\":4}}", 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::Reload();
    std::filesystem::create_directories(folder.path() + "/data");
    std::ofstream(folder.path() + "/data/PlayerPrefs.json", std::ios::binary) << c.text;
    // Capturing starts after Reload and still sees the warning, because the load happens inside
    // the GetInt below.
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("a"), c.expectedA);
    EXPECT_EQ(log.Count(LogType::Warning), c.warnings);
  }

  // No file is the quiet normal start; a file that is there but cannot be read is reported.
  const std::string path = folder.path() + "/data/PlayerPrefs.json";
  std::filesystem::remove(path);
  {
    PlayerPrefs::Reload();
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("a", 9), 9);
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
  }
  // A folder under the file's name exists but cannot be read as a file, which works as a read
  // failure even for root.
  std::filesystem::create_directory(path);
  {
    PlayerPrefs::Reload();
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("a", 9), 9);
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
  }
}

}  // namespace
}  // namespace engine
