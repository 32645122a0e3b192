/*
 * Exercises a workspace's takes and avatars on real files in the test's own folder. A take starts
 * as a small packet store, is copied in by AddTake, and is then renamed, cut, cropped or listed;
 * results are read from the returned record, from the files, or by loading the workspace again to
 * see what was saved. Two range rules are covered: CutTake selects by frame id and includes both
 * ends, CropTake selects by frame position and leaves the end out. Tests that cut or crop first
 * set AppState::CurrentWorkspace, which is shared state.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/JsonStore.h"
#include "app/core/PacketStore.h"
#include "app/core/PrivateFolders.h"
#include "app/core/StoragePathRules.h"
#include "app/core/FrameWindow.h"
#include "app/core/TakeCrop.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "platform/engine/base/Application.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using test_support::CoreTest;
using test_support::ReadFile;
using test_support::WriteFile;
using test_support::WriteStore;

// Only the id is set, so a take made from these records has no entries and its HasRawMotion stays
// false.
std::string FrameRecord(std::uint32_t id) {
  link::ObjsFrame frame;
  frame.set_frame_id(id);
  return frame.SerializeAsString();
}

class WorkspaceTakesTest : public CoreTest {
 protected:
  // Every call names the same file under the test's folder, so each test calls this once and
  // reuses the path for several takes.
  std::string Recording(const std::vector<std::string>& records) {
    const std::string path = Folder() + "/rec/ObjsFrame.packets.bin";
    WriteStore(path, records);
    return path;
  }
  NewTakeData Data(const std::string& name, const std::string& file1) {
    NewTakeData data;
    data.Name = name;
    data.DataFiles[0] = file1;
    data.Settings = std::make_shared<AppSettings>();
    data.Details = std::make_shared<TakeDetails>();
    return data;
  }
};

TEST_F(WorkspaceTakesTest, AddedTakesGetUniqueNamesFoldersOfTheirOwnAndCopies) {
  auto ws = Workspace::Create(Folder() + "/ws");
  AppState::CurrentWorkspace = ws;
  const std::string rec = Recording({FrameRecord(1)});
  auto data = Data("Walk", rec);
  data.Settings->OscPort = 7;
  const auto first = ws->AddTake(data);
  // The same data is added twice on purpose: the name is taken by now, so both the record and its
  // folder get the suffix (1), and the two recordings lie side by side.
  const auto second = ws->AddTake(data);
  EXPECT_EQ(first->Name, "Walk");
  EXPECT_EQ(second->Name, "Walk (1)");
  EXPECT_EQ(second->DataPath, "takes/Walk (1)/ObjsFrame.packets.bin");
  EXPECT_TRUE(second->DataPath2.empty());
  EXPECT_TRUE(fs::exists(Folder() + "/ws/takes/Walk (1)/ObjsFrame.packets.bin"));
  EXPECT_NE(first->SettingsSnapshot, data.Settings);  // a deep copy
  EXPECT_EQ(first->SettingsSnapshot->OscPort, 7);
  EXPECT_TRUE(first->IsNew);
  EXPECT_GT(first->CreatedTime, 1600000000);
  EXPECT_FALSE(first->HasRawMotion);  // frames without entries
  EXPECT_EQ(messages->Count(MessageKind::Success), 2u);

  // A name that would leave the takes folder becomes a safe folder name.
  const auto odd = ws->AddTake(Data("../../escape", rec));
  EXPECT_EQ(odd->Name, "../../escape");
  // The name is kept as typed and only the folder is changed. Joined as it stands,
  // takes/../../escape would lead out of ws to an escape folder beside it, which the last check
  // rules out.
  EXPECT_TRUE(StoragePaths::IsInside(ws->GetSubfolderA(), StoragePaths::ResolveRelative(*ws, odd->DataPath)));
  EXPECT_FALSE(fs::exists(Folder() + "/escape"));
}

TEST_F(WorkspaceTakesTest, ATakeAddedToAnotherWorkspaceIsSavedThere) {
  const auto current = Workspace::Create(Folder() + "/current");
  AppState::CurrentWorkspace = current;
  const auto other = Workspace::Create(Folder() + "/other");
  other->AddTake(Data("Elsewhere", Recording({FrameRecord(1)})));
  // Both workspaces are loaded from disk, since the records in memory would not show which index
  // was written. The current workspace must stay without takes.
  const auto reloaded = Workspace::Load(other->Root);
  ASSERT_NE(reloaded, nullptr);
  ASSERT_EQ(reloaded->Takes.size(), 1u);
  EXPECT_EQ(reloaded->Takes[0]->Name, "Elsewhere");
  EXPECT_TRUE(Workspace::Load(current->Root)->Takes.empty());
}

TEST_F(WorkspaceTakesTest, AFailedSaveTakesTheTakeBackButLeavesItsFiles) {
  const auto ws = Workspace::Create(Folder() + "/ws");
  // A file below the backup path makes that path a non-empty folder, which cannot simply be
  // replaced by a file.
  WriteFile(JsonStore::BackupPath(ws->Root) + "/blocker", "x");  // the save cannot complete
  EXPECT_THROW(ws->AddTake(Data("Walk", Recording({FrameRecord(1)}))), IoError);
  // The record is taken out of memory again, so Takes holds nothing that the index lacks, while
  // the copied recording stays on disk and is not lost.
  EXPECT_TRUE(ws->Takes.empty());
  EXPECT_TRUE(fs::exists(ws->GetSubfolderA() + "/Walk/ObjsFrame.packets.bin"));
}

TEST_F(WorkspaceTakesTest, RenamingValidatesAndKeepsNamesUnique) {
  const auto ws = Workspace::Create(Folder() + "/ws");
  const std::string rec = Recording({FrameRecord(1)});
  const auto a = ws->AddTake(Data("A", rec));
  const auto b = ws->AddTake(Data("B", rec));
  ws->RenameTake(b, "A");
  EXPECT_EQ(b->Name, "A (1)");
  // A take's own name does not count as taken, so renaming A to A adds no suffix.
  ws->RenameTake(a, "A");
  EXPECT_EQ(a->Name, "A");
  // Read after the two valid renames, so the comparison below shows that the refused blank name
  // leaves the index as it was.
  const std::string saved = ReadFile(JsonStore::IndexPath(ws->Root));
  ws->RenameTake(a, "   ");
  EXPECT_EQ(a->Name, "A");
  EXPECT_EQ(messages->posted.back().first, std::string(CoreTexts::kNameMissing) + std::string(CoreTexts::kRenameRefused));
  EXPECT_EQ(messages->posted.back().second, MessageKind::Warning);
  EXPECT_EQ(ReadFile(JsonStore::IndexPath(ws->Root)), saved);
  EXPECT_TRUE(fs::exists(ws->GetSubfolderA() + "/B"));  // the folder keeps its name
}

TEST_F(WorkspaceTakesTest, CutTakesCopyTheRangeAndLeaveNoCopiesBehind) {
  auto ws = Workspace::Create(Folder() + "/ws");
  // CutTake is given no workspace; its takes end up in the one set here.
  AppState::CurrentWorkspace = ws;
  std::vector<std::string> records;
  for (std::uint32_t id = 0; id <= 100; id += 10) records.push_back(FrameRecord(id));
  const auto source = ws->AddTake(Data("Long", Recording(records)));
  source->PipelineVersion = "2.1";

  const auto count = [&](const std::shared_ptr<TakeRecord>& t) {
    return PacketStore::ReadCount(StoragePaths::ResolveRelative(*ws, t->DataPath));
  };
  // Ids run from 0 to 100, so a fraction maps straight to an id: 0.25 to 0.5 is 25 to 50 and keeps
  // 30, 40 and 50. Equal ends at 0.5 still keep frame 50, and a start behind the end gives an
  // empty take, not an error.
  EXPECT_EQ(count(TakeLoader::CutTake(*source, nullptr, nullptr, "All", 0.0f, 1.0f)), 11);
  const auto middle = TakeLoader::CutTake(*source, nullptr, nullptr, "Middle", 0.25f, 0.5f);
  const PacketStoreReader<link::ObjsFrame> reader(StoragePaths::ResolveRelative(*ws, middle->DataPath),
                                                  &ObjsFrameSubscriber::Decode);
  ASSERT_EQ(reader.Count(), 3);  // 30, 40, 50
  EXPECT_EQ(reader.GetRecord(0).Message.frame_id(), 30u);
  EXPECT_EQ(count(TakeLoader::CutTake(*source, nullptr, nullptr, "Point", 0.5f, 0.5f)), 1);
  EXPECT_EQ(count(TakeLoader::CutTake(*source, nullptr, nullptr, "None", 0.6f, 0.4f)), 0);
  EXPECT_EQ(middle->PipelineVersion, "2.1");
  // Cutting must clear its temporary folders; one left behind would show here by its name prefix.
  for (const auto& entry : fs::directory_iterator(engine::Application::temporaryCachePath())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(CoreTexts::kCutFolderPrefix)) << entry.path();
  }
  // The source and its four cuts, the empty one included, are all saved.
  EXPECT_EQ(Workspace::Load(ws->Root)->Takes.size(), 5u);
}

TEST_F(WorkspaceTakesTest, AFrameWindowCutKeepsTheFramesFromFloorOfStartUpToFloorOfEnd) {
  auto ws = Workspace::Create(Folder() + "/ws");
  AppState::CurrentWorkspace = ws;
  std::vector<std::string> records;
  for (std::uint32_t id = 0; id < 8; ++id) records.push_back(FrameRecord(id * 10));
  const auto source = ws->AddTake(Data("Eight", Recording(records)));
  // Of 8 frames, (s, e) keeps frames floor(8s) .. floor(8e) - 1; the time rule over ids 0..70
  // would keep 40 and 50 only for (0.4375, 0.8125).
  struct Case {
    float start, end;
    std::vector<std::uint32_t> ids;
  };
  // For 8 frames, 0.37 gives floor(2.96) = 2 and 0.38 gives floor(3.04) = 3, so the first id kept
  // moves from 20 to 30. The end 0.75 gives 6, which is left out, so the last frame is number 5
  // with id 50.
  const Case cases[] = {{0.37f, 0.75f, {20, 30, 40, 50}}, {0.38f, 0.75f, {30, 40, 50}},
                        {0.4375f, 0.8125f, {30, 40, 50}}, {0.0f, 1.0f, {0, 10, 20, 30, 40, 50, 60, 70}},
                        {0.6f, 0.4f, {}}};
  for (const Case& c : cases) {
    const auto cut = TakeLoader::CropTake(*source, nullptr, nullptr, "Cut", c.start, c.end);
    const PacketStoreReader<link::ObjsFrame> reader(StoragePaths::ResolveRelative(*ws, cut->DataPath),
                                                    &ObjsFrameSubscriber::Decode);
    std::vector<std::uint32_t> ids;
    for (std::int32_t i = 0; i < reader.Count(); ++i) ids.push_back(reader.GetRecord(i).Message.frame_id());
    EXPECT_EQ(ids, c.ids) << c.start << " " << c.end;
  }
  const FrameWindow window = FrameWindow::Of(8, 0.37f, 0.75f);
  EXPECT_EQ(window.First, 2);
  EXPECT_EQ(window.End, 6);
  // floor(4.8) = 4 and floor(3.2) = 3 would give a count of -1; a reversed window counts as 0
  // instead.
  EXPECT_EQ(FrameWindow::Of(8, 0.6f, 0.4f).Count(), 0);
  EXPECT_EQ(FrameWindow::Of(8, -0.5f, 2.0f).End, 8);  // limited to the frames there are
}

TEST_F(WorkspaceTakesTest, ARangeCopyKeepsTheRecordedBytesInStoreOrder) {
  auto ws = Workspace::Create(Folder() + "/ws");
  // Frame ids out of order, one record carrying a field this build does not know: the copy keeps
  // every selected record byte for byte, in the order of the store.
  std::vector<std::string> records;
  // The lowest and highest ids, 0 and 100, are neither first nor last, so the range cannot be
  // taken from the ends of the store. Over 0 to 100, the fractions 0.15 and 0.5 select ids from 15
  // to 50: 50, 20 and 30.
  for (const std::uint32_t id : {50u, 0u, 20u, 100u, 30u}) records.push_back(FrameRecord(id));
  records[2] += std::string("\xf8\x3f\x07", 3);  // field 1023, varint 7
  AppState::CurrentWorkspace = ws;
  const std::string relative = ws->AddTake(Data("Source", Recording(records)))->DataPath;
  const std::string out = Folder() + "/out";
  fs::create_directories(out);

  const auto writer = ws->CopyStoreRange(relative, 0.15f, 0.5f, out);
  EXPECT_EQ(writer->Path(), out + "/" + std::string(CoreTexts::kInputStoreName));
  const PacketStoreReader<link::ObjsFrame> copy(writer->Path(), &ObjsFrameSubscriber::Decode);
  ASSERT_EQ(copy.Count(), 3);  // 50, 20 and 30, as stored
  EXPECT_EQ(copy.GetRecord(0).Bytes, std::vector<std::uint8_t>(records[0].begin(), records[0].end()));
  // Compares with the record that carries the extra field, so a copy that dropped it would fail
  // here.
  EXPECT_EQ(copy.GetRecord(1).Bytes, std::vector<std::uint8_t>(records[2].begin(), records[2].end()));
  EXPECT_EQ(copy.GetRecord(2).Message.frame_id(), 30u);

  // No path gives an empty store; a path leaving the workspace is refused.
  EXPECT_EQ(PacketStore::ReadCount(ws->CopyStoreRange("", 0.0f, 1.0f, out)->Path()), 0);
  EXPECT_THROW(ws->CopyStoreRange("../outside.bin", 0.0f, 1.0f, out), InvalidDataError);
}

TEST_F(WorkspaceTakesTest, TheTemporaryAvatarFileIsCommittedUnderASafeNameInTheAvatarsFolder) {
  const auto ws = Workspace::Create(Folder() + "/ws");
  // The avatar is written to a temporary path first and gets its place only on commit. The commit
  // leaves no temporary file, so a second one throws, while a delete passes quietly.
  const std::string temp = ws->PrepareTempAvatarPath();
  WriteFile(temp, "avatar");
  const std::string relative = ws->CommitTempAvatar("../../Hero/x");
  EXPECT_TRUE(relative.starts_with("avatars/")) << relative;
  EXPECT_TRUE(relative.ends_with(std::string(CoreTexts::kAvatarFileExtension)));
  EXPECT_EQ(relative.find(".."), std::string::npos);
  EXPECT_EQ(ReadFile(StoragePaths::ResolveRelative(*ws, relative)), "avatar");
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_THROW(ws->CommitTempAvatar("Again"), fs::filesystem_error);  // nothing to commit
  ws->DeleteTempAvatar();                                             // nothing to delete: no error
}

TEST_F(WorkspaceTakesTest, ListingsShowWhatNoRecordRefersTo) {
  auto ws = Workspace::Create(Folder() + "/ws");
  const std::string rec = Recording({FrameRecord(1)});
  const auto kept = ws->AddTake(Data("Kept", rec));
  // In a folder that a take uses, the unreferenced old.packets.bin is listed but notes.txt is not.
  // A folder that no take uses is listed once as a whole, with the sizes added through its
  // subfolders: 2 + 3 = 5 bytes.
  WriteFile(ws->GetSubfolderA() + "/Kept/old.packets.bin", "1234");
  WriteFile(ws->GetSubfolderA() + "/Kept/notes.txt", "n");
  WriteFile(ws->GetSubfolderA() + "/Orphan/a.bin", "12");
  WriteFile(ws->GetSubfolderA() + "/Orphan/sub/b.bin", "345");
  // Case is ignored in both name and extension: the record's USED.tqav covers used.TQAV. other.txt
  // has another extension and is left out of the listing.
  WriteFile(ws->GetSubfolderB() + "/used.TQAV", "u");
  WriteFile(ws->GetSubfolderB() + "/unused.tqav", "uu");
  WriteFile(ws->GetSubfolderB() + "/other.txt", "o");
  auto avatar = std::make_shared<AvatarDescriptorRecord>();
  avatar->Name = "Used";
  avatar->avatarFilePath = "avatars/USED.tqav";  // a case-different reference still counts
  ws->Avatars.push_back(avatar);

  const auto takes = ws->ListUnusedTakeFiles();
  ASSERT_EQ(takes.size(), 2u);
  EXPECT_EQ(takes[0], (StorageEntry{ws->GetSubfolderA() + "/Kept/old.packets.bin", 4}));
  EXPECT_EQ(takes[1], (StorageEntry{ws->GetSubfolderA() + "/Orphan", 5}));
  const auto avatars = ws->ListUnusedAvatarFiles();
  ASSERT_EQ(avatars.size(), 1u);
  EXPECT_EQ(avatars[0].Path, ws->GetSubfolderB() + "/unused.tqav");
  (void)kept;

  // A record naming its data by an absolute path, or by a path stepping out and back in, still keeps
  // that data out of the listing: the loader refuses such paths, but deleting what they name would
  // lose a take.
  WriteFile(ws->GetSubfolderA() + "/Absolute/a.packets.bin", "1");
  WriteFile(ws->GetSubfolderA() + "/Detour/b.packets.bin", "2");
  auto absolute = std::make_shared<TakeRecord>();
  absolute->DataPath = fs::absolute(ws->GetSubfolderA() + "/Absolute/a.packets.bin").string();
  // This comes to takes/../takes/Detour/b.packets.bin and must be resolved before it is compared;
  // as plain text it would not match the file, and Detour would be listed.
  absolute->DataPath2 = "takes/../" + fs::path(ws->GetSubfolderA()).filename().string() + "/Detour/b.packets.bin";
  ws->Takes.push_back(absolute);
  const auto after = ws->ListUnusedTakeFiles();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].Path, ws->GetSubfolderA() + "/Kept/old.packets.bin");
  EXPECT_EQ(after[1].Path, ws->GetSubfolderA() + "/Orphan");

  Workspace empty;
  // The folder is never created here, so missing takes and avatars folders must give empty lists,
  // not an exception.
  empty.Root = Folder() + "/empty";
  EXPECT_TRUE(empty.ListUnusedTakeFiles().empty());
  EXPECT_TRUE(empty.ListUnusedAvatarFiles().empty());
}

}  // namespace
}  // namespace appweave
