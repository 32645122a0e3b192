#include "app/core/JsonStore.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include "app/core/CoreTexts.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/JsonUtility.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/core/WorkspaceFixtures.h"
#include "tests/support/SanitizerBuild.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using test_support::CoreTest;
using test_support::ReadFile;
using test_support::ThousandTakes;
using test_support::WriteFile;

class JsonStoreTest : public CoreTest {};

std::size_t TemporaryFiles(const std::string& root) {
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(root)) {
    n += entry.path().filename().string().ends_with(std::string(CoreTexts::kTempIndexSuffix)) ? 1 : 0;
  }
  return n;
}

TEST_F(JsonStoreTest, SavesMakeTheFolderKeepTheBackupOneBehindAndBeginWithAByteOrderMark) {
  Workspace ws;
  ws.Root = Folder() + "/new/ws";
  JsonStore::Save(ws);
  const std::string index = JsonStore::IndexPath(ws.Root);
  ASSERT_TRUE(fs::exists(index));
  EXPECT_FALSE(fs::exists(JsonStore::BackupPath(ws.Root)));
  const std::string first = ReadFile(index);
  EXPECT_EQ(first.substr(0, 3), "\xEF\xBB\xBF");

  ws.Takes.push_back(std::make_shared<TakeRecord>());
  ws.Takes.back()->Name = "Walk";
  JsonStore::Save(ws);
  EXPECT_EQ(ReadFile(JsonStore::BackupPath(ws.Root)), first);
  EXPECT_NE(ReadFile(index).find("\"Walk\""), std::string::npos);
  EXPECT_EQ(TemporaryFiles(ws.Root), 0u);
}

TEST_F(JsonStoreTest, AFailedSaveLeavesTheIndexAndNoTemporaryFile) {
  Workspace ws;
  ws.Root = Folder() + "/ws";
  JsonStore::Save(ws);
  const std::string before = ReadFile(JsonStore::IndexPath(ws.Root));
  // A folder where the backup goes: the old index cannot take its place (permissions would not
  // stop a test run as root).
  WriteFile(JsonStore::BackupPath(ws.Root) + "/blocker", "x");
  ws.Takes.push_back(std::make_shared<TakeRecord>());
  EXPECT_THROW(JsonStore::Save(ws), IoError);
  EXPECT_EQ(ReadFile(JsonStore::IndexPath(ws.Root)), before);
  EXPECT_EQ(TemporaryFiles(ws.Root), 0u);

  // A folder that cannot be made is an I/O error too.
  WriteFile(Folder() + "/file", "x");
  Workspace blocked;
  blocked.Root = Folder() + "/file/ws";
  EXPECT_THROW(JsonStore::Save(blocked), IoError);
}

TEST_F(JsonStoreTest, TheIndexTextReadsBackAsTheEnginesOwnTextDoes) {
  Workspace ws;
  ws.Root = Folder() + "/ws";
  auto take = std::make_shared<TakeRecord>();
  take->Name = "quote \" back \\ tab \t nul " + std::string(1, '\0') + " bad \xC3 end \xE2\x82";
  take->SettingsSnapshot->PlaybackPosition = 0.1f;
  take->SettingsSnapshot->RootScale = std::numeric_limits<float>::infinity();
  take->DetailsSnapshot->Values = {1e-7f, -3.5f, 1e30f};
  take->CreatedTime = -5;
  ws.Takes.push_back(take);
  ws.TakeDetailsList.push_back(std::make_shared<TakeDetails>());
  ws.Avatars.push_back(std::make_shared<AvatarDescriptorRecord>());
  const std::string ours = JsonStore::Serialise(ws);
  const Workspace read = engine::JsonUtility::FromJson<Workspace>(ours);
  const Workspace expected = engine::JsonUtility::FromJson<Workspace>(engine::JsonUtility::ToJson(ws, true));
  EXPECT_EQ(engine::JsonUtility::ToJson(read), engine::JsonUtility::ToJson(expected));
  EXPECT_EQ(read.Takes.at(0)->DetailsSnapshot->Values.at(0), 1e-7f);
  EXPECT_NE(read.Takes.at(0)->Name.find("bad \xEF\xBF\xBD end \xEF\xBF\xBD"), std::string::npos);
}

// ---- crash safety ----
//
// A child process saves a 1,000-take workspace in a loop, each save numbering itself in the first
// take's name; the parent kills it with SIGKILL at random moments and checks what a reader finds.
// Each round builds and reads 1,000 takes, several times slower under AddressSanitizer, so that
// build runs a tenth of the rounds (still spread over the whole delay range).
constexpr int kKillRounds = test_build::kUnderAddressSanitizer ? 20 : 200;


long SaveNumber(const std::string& firstTakeName) {
  return firstTakeName.starts_with("save ") ? std::stol(firstTakeName.substr(5)) : 0;
}

// The first take's name in an index text, found without parsing the whole index (the backup is
// checked in every round, and the index itself goes through Workspace::Load).
std::string FirstTakeName(const std::string& text) {
  const std::size_t takes = text.find("\"Takes\"");
  const std::string key = "\"Name\": \"";
  const std::size_t at = takes == std::string::npos ? std::string::npos : text.find(key, takes);
  if (at == std::string::npos) return std::string();
  const std::size_t begin = at + key.size();
  return text.substr(begin, text.find('"', begin) - begin);
}

TEST_F(JsonStoreTest, AKilledSaverLeavesTheOldOrTheNewIndexAndItsBackup) {
  const std::string root = Folder() + "/crash";
  JsonStore::Save(*ThousandTakes(root));  // "take 0": save number 0
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayMicros(0, 60000);
  long lastSeen = 0;
  long lastBackup = -1;
  for (int round = 0; round < kKillRounds; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The test process runs no other thread, so the forked copy may go on in C++ as it is.
      const auto ws = ThousandTakes(root);
      for (long n = 1;; ++n) {
        ws->Takes.front()->Name = "save " + std::to_string(n);
        try {
          JsonStore::Save(*ws);
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself in round " << round;

    const std::string text = ReadFile(JsonStore::IndexPath(root));
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << "round " << round;
    const auto loaded = Workspace::Load(root);
    ASSERT_NE(loaded, nullptr) << "round " << round;
    ASSERT_EQ(loaded->Takes.size(), 1000u);
    const long current = SaveNumber(loaded->Takes.front()->Name);
    // The backup holds the index before this one: in a run of the child that is the previous
    // save; a kill between the two renames leaves it equal to the index.
    if (fs::exists(JsonStore::BackupPath(root))) {
      const std::string backupText = ReadFile(JsonStore::BackupPath(root));
      EXPECT_EQ(backupText.substr(0, 3), "\xEF\xBB\xBF");
      const long before = SaveNumber(FirstTakeName(backupText));
      // A child's first save follows the index the previous round left; a round without a save
      // leaves the backup of the round before.
      const bool ok = before == current - 1 || before == current || (current == 1 && before == lastSeen) ||
                      (current == lastSeen && before == lastBackup);
      EXPECT_TRUE(ok) << "round " << round << ": index " << current << ", backup " << before;
      lastBackup = before;
    }
    lastSeen = current;
  }
}

}  // namespace
}  // namespace appweave
