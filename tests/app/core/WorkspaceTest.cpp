/*
 * Exercises creating, loading, peeking at and saving a workspace through real files below the
 * folder that the base fixture supplies. Several tests write an index by hand, load it, then check
 * the returned object, the captured log and the remembered folder list together. Load answers
 * damaged content with a null result and a logged exception, while Create and Peek throw, so the
 * two styles need different checks. The recent-folder preference is reached through a static call,
 * so the HasKey checks hold only if a test starts without that preference.
 */
#include "app/core/Workspace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/JsonStore.h"
#include "app/core/StoragePathRules.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using test_support::CoreTest;
using test_support::ReadFile;
using test_support::WriteFile;

class WorkspaceTest : public CoreTest {
 protected:
  // The workspace sits one level below Folder(), which leaves room for siblings such as "/outside"
  // and "/none" that are not part of it.
  std::string Root() const { return Folder() + "/ws"; }
  // An index written by hand: the BOM, then text.
  void WriteIndex(const std::string& json) { WriteFile(JsonStore::IndexPath(Root()), "\xEF\xBB\xBF" + json); }
};

TEST_F(WorkspaceTest, CreateSavesAnEmptyIndexAndRefusesAFolderThatHasOne) {
  const auto ws = Workspace::Create(Root());
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(ws->Root, Root());
  EXPECT_EQ(ws->Version, engine::Application::version());
  // The text is read before the second Create so that the comparison after the throw shows the
  // refused call left the existing index unchanged.
  const std::string index = ReadFile(JsonStore::IndexPath(Root()));
  EXPECT_THROW(Workspace::Create(Root()), IoError);
  EXPECT_EQ(ReadFile(JsonStore::IndexPath(Root())), index);
  EXPECT_EQ(Workspace::RecentFolders().Get(), std::vector<std::string>{Root()});
}

TEST_F(WorkspaceTest, LoadRefusesDamagedAndOldIndexesWithOneLoggedException) {
  struct Case {
    const char* name;
    std::string json;
  };
  const Case cases[] = {
      {"takes missing", R"({"Version":"1.0","TakeDetailsList":[],"Avatars":[]})"},
      {"null take", R"({"Version":"1.0","Takes":[null],"TakeDetailsList":[],"Avatars":[]})"},
      {"unnamed avatar", R"({"Version":"1.0","Takes":[],"TakeDetailsList":[],"Avatars":[{"Id":"a"}]})"},
      {"bad version", R"({"Version":"new","Takes":[],"TakeDetailsList":[],"Avatars":[]})"},
      {"old version", R"({"Version":"0.0.9","Takes":[],"TakeDetailsList":[],"Avatars":[]})"},
      {"not json", R"({"Version":)"},
      {"not an object", R"([1, 2])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIndex(c.json);
    // A new capture for each case keeps the count to the single load below it.
    engine::LogCapture log;
    EXPECT_EQ(Workspace::Load(Root()), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
    // A refused load must not remember the folder. This holds across the loop because no earlier
    // load in this test succeeds.
    EXPECT_FALSE(Workspace::RecentFolders().HasKey());
  }
  WriteIndex(R"({"Version":"0.1.0","Takes":[],"TakeDetailsList":[],"Avatars":[]})");
  EXPECT_NE(Workspace::Load(Root()), nullptr);  // the oldest supported version itself
  // A folder that does not exist gives null instead of an exception.
  EXPECT_EQ(Workspace::Load(Folder() + "/none"), nullptr);
}

TEST_F(WorkspaceTest, LoadRepairsAvatarNamesAndRemembersTheFolderOnce) {
  // Cleaning and numbering interact: "a/b" becomes "a_b" first, so the second avatar, whose name
  // was already valid, collides and gets " (1)", and the third gets " (2)".
  WriteIndex(R"({"Version":"0.2.0","Takes":[],"TakeDetailsList":[],"Avatars":[
      {"Id":"1","Name":"a/b"},{"Id":"2","Name":"a_b"},{"Id":"3","Name":"a_b"},{"Id":"4","Name":"../x"}]})");
  engine::LogCapture log;
  const auto ws = Workspace::Load(Root());
  ASSERT_NE(ws, nullptr);
  ASSERT_EQ(ws->Avatars.size(), 4u);
  EXPECT_EQ(ws->Avatars[0]->Name, "a_b");
  EXPECT_EQ(ws->Avatars[1]->Name, "a_b (1)");
  EXPECT_EQ(ws->Avatars[2]->Name, "a_b (2)");
  EXPECT_EQ(ws->Avatars[3]->Name.find('/'), std::string::npos);
  // One warning per changed avatar: two had a slash in the name and two were duplicates.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 4u);
  ASSERT_NE(Workspace::Load(Root()), nullptr);
  EXPECT_EQ(Workspace::RecentFolders().Get(), std::vector<std::string>{Root()});
  // Load writes nothing but the preference: the repairs live until the next save.
  EXPECT_NE(ReadFile(JsonStore::IndexPath(Root())).find("a/b"), std::string::npos);
}

TEST_F(WorkspaceTest, RecordPathsThatLeaveTheRootAreLoggedAndTouchNothingOutside) {
  WriteFile(Folder() + "/outside/secret.bin", "secret");
  fs::create_directories(Root() + "/takes");
  // The link lies under the root by its text alone; only resolving it shows that the target is
  // outside.
  fs::create_directory_symlink(Folder() + "/outside", Root() + "/takes/linked");
  // Three ways out of the root, one per take: a parent step, an absolute path and a symbolic link.
  WriteIndex(R"({"Version":"0.2.0","TakeDetailsList":[],"Avatars":[],"Takes":[
      {"Name":"a","DataPath":"../outside/secret.bin","HasRawMotion":true},
      {"Name":"b","DataPath":")" + Folder() + R"(/outside/secret.bin","HasRawMotion":true},
      {"Name":"c","DataPath":"takes/linked/secret.bin","HasRawMotion":true}]})");
  engine::LogCapture log;
  const auto ws = Workspace::Load(Root());
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 3u);
  // Loading with a warning does not make the paths usable: any take that is kept must still be
  // refused when its path is resolved.
  for (const auto& take : ws->Takes) EXPECT_THROW(StoragePaths::ResolveRelative(*ws, take->DataPath), InvalidDataError);
  // The clean-up listings and deletions see nothing outside either.
  EXPECT_TRUE(ws->ListUnusedAvatarFiles().empty());
  StoragePaths::DeletePaths(*ws, {Root() + "/takes/linked/secret.bin"});
  EXPECT_EQ(ReadFile(Folder() + "/outside/secret.bin"), "secret");
}

TEST_F(WorkspaceTest, PeekReadsWithoutChecksAndAnEmptyIndexIsAnError) {
  // Load would refuse this index twice over, for its version and for its missing lists, yet Peek
  // returns the take and fills in Root.
  WriteIndex(R"({"Version":"0.0.1","Takes":[{"Name":"t"}]})");
  const auto peeked = Workspace::Peek(Root());
  ASSERT_NE(peeked, nullptr);
  EXPECT_EQ(peeked->Takes.size(), 1u);
  EXPECT_EQ(peeked->Root, Root());
  EXPECT_FALSE(Workspace::RecentFolders().HasKey());
  // This leaves a file holding only the BOM, so the index exists but has no JSON. That throws,
  // whereas a missing folder gives null.
  WriteIndex("");
  EXPECT_THROW(Workspace::Peek(Root()), InvalidDataError);
  EXPECT_EQ(Workspace::Peek(Folder() + "/none"), nullptr);
}

TEST_F(WorkspaceTest, RecordsRoundTripThroughTheIndex) {
  auto ws = Workspace::Create(Root());
  auto take = std::make_shared<TakeRecord>();
  take->Name = "Walk";
  // A new TakeRecord already owns its settings and details snapshots, while the avatar snapshot
  // and RecordC have to be made here. RecordA stays unset to show that null survives the round
  // trip.
  take->SettingsSnapshot->OscPort = 9000;
  take->DetailsSnapshot->Offsets[0].y = 1.0f;
  take->DetailsSnapshot->RigOptions = std::make_shared<IkRigOptions>(IkRigOptions{0.5f, 0.25f});
  take->AvatarSnapshot = std::make_shared<AvatarDescriptorRecord>();
  take->AvatarSnapshot->avatarFilePath = "avatars/x.tqav";
  take->RecordC = std::make_shared<TakePointSeries>();
  take->RecordC->Points = {{1, 2}};
  take->CreatedTime = 1700000000;
  ws->Takes.push_back(take);
  JsonStore::Save(*ws);
  const auto back = Workspace::Load(Root());
  ASSERT_NE(back, nullptr);
  const TakeRecord& t = *back->Takes.at(0);
  // Id is not assigned in this test, so the comparison shows that the value the record had when
  // saved comes back.
  EXPECT_EQ(t.Id, take->Id);
  EXPECT_EQ(t.SettingsSnapshot->OscPort, 9000);
  EXPECT_EQ(t.DetailsSnapshot->Offsets[0].y, 1.0f);
  EXPECT_EQ(t.DetailsSnapshot->RigOptions->second, 0.25f);
  EXPECT_EQ(t.AvatarSnapshot->avatarFilePath, "avatars/x.tqav");
  EXPECT_EQ(t.RecordC->Points.at(0).y, 2.0f);
  EXPECT_EQ(t.RecordA, nullptr);
  EXPECT_EQ(t.CreatedTime, 1700000000);
  EXPECT_FALSE(t.IsEmpty());
}

TEST_F(WorkspaceTest, EveryTruncationAndByteFlipOfAnIndexLoadsOrIsRefused) {
  // Lives for the whole test because refused loads log exceptions; no count is checked.
  engine::LogCapture quiet;
  // Truncations of a small index (one avatar) at every length.
  auto ws = Workspace::Create(Root());
  auto avatar = std::make_shared<AvatarDescriptorRecord>();
  avatar->Name = "Hero";
  avatar->avatarFilePath = "avatars/Hero_250101-000000.tqav";
  ws->Avatars.push_back(avatar);
  JsonStore::Save(*ws);
  const std::string small = ReadFile(JsonStore::IndexPath(Root()));
  std::size_t loaded = 0;
  // Runs from an empty file to one byte short, so the complete index is never among the inputs.
  for (std::size_t n = 0; n < small.size(); ++n) {
    WriteFile(JsonStore::IndexPath(Root()), small.substr(0, n));
    loaded += Workspace::Load(Root()) != nullptr ? 1 : 0;
  }
  EXPECT_EQ(loaded, 0u);  // only the whole index is an object with its three lists

  // Byte flips across an index with a take.
  auto take = std::make_shared<TakeRecord>();
  take->Name = "Walk";
  take->DataPath = "takes/Walk/ObjsFrame.packets.bin";
  take->AvatarSnapshot = std::make_shared<AvatarDescriptorRecord>(*avatar);
  ws->Takes.push_back(take);
  // The damaged files did not touch the object in memory, so saving it again puts a whole index
  // back, now with a take.
  JsonStore::Save(*ws);
  const std::string index = ReadFile(JsonStore::IndexPath(Root()));
  for (std::size_t at = 0; at < index.size(); at += 11) {
    std::string flipped = index;
    // XOR with a nonzero mask always changes the byte: '{' (0x7B) becomes '!' (0x21).
    flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    WriteFile(JsonStore::IndexPath(Root()), flipped);
    // Both outcomes are accepted, but an exception escaping Load fails the test. An index that
    // does load must still have settings in its takes and avatar names that cleaning would leave
    // unchanged.
    if (const auto back = Workspace::Load(Root())) {
      for (const auto& t : back->Takes) EXPECT_NE(t->SettingsSnapshot, nullptr);
      for (const auto& a : back->Avatars) EXPECT_EQ(StoragePaths::ToSafeFileName(a->Name), a->Name);
    }
  }
}

}  // namespace
}  // namespace appweave
