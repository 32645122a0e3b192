// Adding, renaming and cutting takes, range copies of recorded stores, and the temporary avatar
// file of an import.
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/JsonStore.h"
#include "app/core/PostprocessRunner.h"
#include "app/core/PrivateFolders.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeCrop.h"
#include "app/core/TakeLoader.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/StoreRangeSeam.h"
#include "app/foundation/CommonExtensionsFiles.h"
#include "app/foundation/Errors.h"
#include "app/foundation/JsonUtil.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/foundation/PacketStoreWriter.h"
#include "app/foundation/StoragePaths.h"
#include "app/foundation/TextUtil.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;

// Whole seconds since the system clock's epoch; takes added within the same second get equal
// times.
std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The raw bytes of a record, kept as they were recorded (and shared, so that copies of a frame
// cost no bytes); the message is parsed for its key only. The type name makes a range copy's file
// name CoreTexts::kInputStoreName.
struct RawFrame {
  static constexpr const char* kPacketTypeName = "ObjsFrame";
  // The recorded frame_id as a double; the range copy reads it as the frame's key.
  double Key = 0.0;
  std::shared_ptr<const std::vector<std::uint8_t>> Bytes;
};

// Copies the bytes into a buffer the frame owns, so the frame stays valid after the span's memory
// is reused.
RawFrame DecodeKey(std::span<const std::uint8_t> bytes) {
  return RawFrame{static_cast<double>(ObjsFrameSubscriber::Decode(bytes).frame_id()),
                  std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end())};
}

}  // namespace

// The record is filled completely before it enters Takes, so a failed import leaves the list as it
// was. The caller's name is only a wish: the returned take carries the name actually given.
std::shared_ptr<TakeRecord> Workspace::AddTake(const NewTakeData& data) {
  const std::string name = StoragePaths::MakeUniqueName(data.Name, TakeNames());
  const std::string takes = GetSubfolderA();
  StoragePaths::EnsureDirectory(takes);
  // The take's name becomes a folder name: made safe first, and the folder must be in takes.
  const std::string folder = CommonExtensions::CreateUniqueDirectory(takes + "/" + StoragePaths::ToSafeFileName(name));
  // Compares path text before any data file is imported. With takes "w/t", the folder "w/t/Walk"
  // has the parent "w/t" and passes, while "w/t/a/b" has the parent "w/t/a" and throws.
  if (fs::path(folder).parent_path() != fs::path(takes)) {
    throw IoError(std::string(CoreTexts::kPathOutsideWorkspace) + folder);
  }

  auto take = std::make_shared<TakeRecord>();
  take->Name = name;
  take->CreatedTime = UnixNow();
  // A take always has settings and details snapshots: without given ones it keeps the defaults.
  if (data.Settings) take->SettingsSnapshot = JsonUtil::DeepCopy(data.Settings);
  // Deep copies keep the new take independent of its source: CutTakeBy passes the source take's
  // own snapshot and record pointers, which both takes would otherwise share.
  if (data.Details) take->DetailsSnapshot = JsonUtil::DeepCopy(data.Details);
  take->AvatarSnapshot = JsonUtil::DeepCopy(data.Avatar);
  const auto paths = take->DataPaths();
  // DataPaths gives pointers to the record's own path fields, so the assignment fills the record.
  // Path i belongs to DataFiles[i], so both must keep the same order. An entry may be empty, as
  // CutTakeBy leaves it for a store the source lacks.
  for (std::size_t i = 0; i < paths.size(); ++i) *paths[i] = ImportFile(data.DataFiles[i], folder);
  // Probes the caller's file, not the imported one, so the caller must keep its files until
  // AddTake returns.
  take->HasRawMotion = PostprocessRunner::ProbeRawMotionWidth(data.DataFiles[0]);
  take->HandSourceText = data.HandSource;
  take->RecordA = JsonUtil::DeepCopy(data.RecordA);
  take->RecordB = JsonUtil::DeepCopy(data.RecordB);
  take->RecordC = JsonUtil::DeepCopy(data.RecordC);
  take->RecordD = JsonUtil::DeepCopy(data.RecordD);
  take->Reference = data.Reference;
  Takes.push_back(take);
  // This workspace is saved, whichever one is current: the take was added to it.
  try {
    JsonStore::Save(*this);
  } catch (const IoError&) {
    // Takes the record out again, found by pointer, so the list in memory does not keep a take
    // whose save failed. The caller still gets the error.
    std::erase(Takes, take);
    throw;
  } catch (const fs::filesystem_error&) {
    std::erase(Takes, take);
    throw;
  }
  // Set after the save, so the workspace was written while the flag still had its earlier value.
  take->IsNew = true;
  MessageQueue::Post(TextUtil::Wrap(take->Name) + std::string(CoreTexts::kAddedSuffix), MessageKind::Success);
  return take;
}

// An empty validation text means the name is valid. A refused name posts a warning and changes
// nothing; the caller gets no exception.
void Workspace::RenameTake(const std::shared_ptr<TakeRecord>& take, const std::string& newName) {
  const std::string message = StoragePaths::ValidateName(newName);
  if (!message.empty()) {
    MessageQueue::Post(message + std::string(CoreTexts::kRenameRefused), MessageKind::Warning);
    return;
  }
  // The take's own name is left out, or keeping it would count as a clash: with takes A and B,
  // renaming A to "A" is checked against B alone.
  std::vector<std::string> others;
  for (const auto& other : Takes) {
    if (other != take && other) others.push_back(other->Name);
  }
  // Only the record's name changes. The folder made by AddTake keeps its old name, so the stored
  // data paths still hold.
  take->Name = StoragePaths::MakeUniqueName(newName, others);
  JsonStore::Save(*this);
}

namespace {

// The range copy of a store of recorded frames, by the time span or by the frame window.
std::unique_ptr<PacketStoreWriter> CopyFrameStore(const Workspace& ws, const std::string& relativePath, float start,
                                                  float end, const std::string& outputFolder, RangeRule rule) {
  // The rule decides whether start and end mean a time span or a frame window. The last lambda
  // returns the recorded bytes, so no message is serialised again; its span points into the
  // frame's shared buffer and is valid only while a frame holds that buffer.
  auto writer = TakeLoader::ExtractRangeIn<RawFrame>(
      ws, relativePath, &DecodeKey,
      [](const TakeLoader::IndexPair<RawFrame>& pair) { return pair.Item.Key; },
      [](const RawFrame& frame) { return std::span<const std::uint8_t>(*frame.Bytes); }, start, end, outputFolder,
      rule);
  // A failed write or close is raised here, not only held by the writer.
  if (const std::exception_ptr error = writer->LastError()) std::rethrow_exception(error);
  return writer;
}

}  // namespace

std::unique_ptr<PacketStoreWriter> Workspace::CopyStoreRange(const std::string& relativePath, float start, float end,
                                                             const std::string& outputFolder) const {
  return CopyFrameStore(*this, relativePath, start, end, outputFolder, RangeRule::Time);
}

// Start of an avatar import: clears what an earlier import left behind and returns the path,
// without creating the file. The caller writes there, then calls CommitTempAvatar to keep the file
// or DeleteTempAvatar to drop it.
std::string Workspace::PrepareTempAvatarPath() const {
  StoragePaths::EnsureDirectory(GetSubfolderB());
  DeleteTempAvatar();
  return GetTempAvatarPath();
}

// A failed delete is logged and not thrown, so clean-up cannot stop the import that calls it.
void Workspace::DeleteTempAvatar() const {
  try {
    PrivateFolders::DeleteTree(GetTempAvatarPath());
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string(CoreTexts::kTempAvatarDeleteFailed) + e.what());
  }
}

std::string Workspace::CommitTempAvatar(const std::string& avatarName) const {
  const std::string folder = GetSubfolderB();
  const std::string fileName = StoragePaths::ToSafeFileName(avatarName) + std::string(CoreTexts::kAvatarFileSeparator) +
                               StoragePaths::MakeTimeStamp() + std::string(CoreTexts::kAvatarFileExtension);
  const fs::path destination = fs::path(folder) / fileName;
  if (destination.parent_path() != fs::path(folder)) {
    throw IoError(std::string(CoreTexts::kPathOutsideWorkspace) + destination.string());
  }
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link whose target is gone is also removed. A
  // failed lookup counts as nothing there, and the rename then reports any real problem.
  if (fs::exists(fs::symlink_status(destination, ec))) PrivateFolders::DeleteTree(destination.string());
  // Needs the temporary file to exist and both paths to be on one file system; otherwise it throws
  // filesystem_error.
  fs::rename(GetTempAvatarPath(), destination);
  return StoragePaths::MakeRelative(Root, destination.string());
}

namespace TakeLoader {

namespace {

// Copies the wanted range of each store, then adds the result like a newly recorded take. The
// source's paths are resolved against the current workspace, so the source must belong to it.
std::shared_ptr<TakeRecord> CutTakeBy(const TakeRecord& source, std::shared_ptr<TakeDetails> details,
                                      std::shared_ptr<AvatarDescriptorRecord> avatar, const std::string& name,
                                      float start, float end, RangeRule rule) {
  const std::shared_ptr<Workspace> ws = AppState::CurrentWorkspace;
  if (!ws) throw InvalidOperationError("Cutting a take needs a current workspace");
  // The range copies go to a private folder of this call and are deleted on every path; one
  // sub-folder per data file keeps equal file names apart.
  const std::string work = PrivateFolders::CreateWorkFolder(engine::Application::temporaryCachePath(),
                                                            CoreTexts::kCutFolderPrefix);
  try {
    NewTakeData data;
    const auto sourcePaths = source.DataPaths();
    for (std::size_t i = 0; i < sourcePaths.size(); ++i) {
      const std::string folder = work + "/" + std::to_string(i + 1);
      StoragePaths::EnsureDirectory(folder);
      // The first store is always copied, as recorded frames. The others are optional and go
      // through the seam by number: index 1 uses the sub-folder "2" and store number 2, and an
      // empty path leaves its entry empty.
      if (i == 0) {
        data.DataFiles[i] = CopyFrameStore(*ws, *sourcePaths[i], start, end, folder, rule)->Path();
      } else if (!sourcePaths[i]->empty()) {
        data.DataFiles[i] = StoreRangeSeam::Get().CopyRange(*ws, static_cast<std::int32_t>(i + 1), *sourcePaths[i],
                                                            start, end, folder, rule);
      }
    }
    data.Settings = source.SettingsSnapshot;
    data.Details = std::move(details);
    data.Avatar = std::move(avatar);
    data.Name = name;
    data.HandSource = source.HandSourceText;
    data.RecordA = source.RecordA;
    data.RecordB = source.RecordB;
    data.RecordC = source.RecordC;
    data.RecordD = source.RecordD;
    data.Reference = source.Reference;
    std::shared_ptr<TakeRecord> take = ws->AddTake(data);
    if (!take) throw InvalidOperationError("Cutting a take: the take was not added");
    // NewTakeData is not used to carry these three fields, so they are set after AddTake, whose
    // save came too early for them; hence the second save.
    take->PostprocessMark = source.PostprocessMark;
    take->PipelineVersion = source.PipelineVersion;
    take->HandWristSource = source.HandWristSource;
    JsonStore::Save(*ws);
    PrivateFolders::DeleteTree(work);
    return take;
  } catch (...) {
    // The inner try keeps a failed clean-up from replacing the error that ended the cut, which is
    // then rethrown.
    try {
      PrivateFolders::DeleteTree(work);
    } catch (const std::exception& e) {
      engine::Debug::LogWarning(e.what());
    }
    throw;
  }
}

}  // namespace

std::shared_ptr<TakeRecord> CutTake(const TakeRecord& source, std::shared_ptr<TakeDetails> details,
                                    std::shared_ptr<AvatarDescriptorRecord> avatar, const std::string& name,
                                    float start, float end) {
  return CutTakeBy(source, std::move(details), std::move(avatar), name, start, end, RangeRule::Time);
}

// Differs from CutTake only in the rule: start and end are a frame window here.
std::shared_ptr<TakeRecord> CropTake(const TakeRecord& source, std::shared_ptr<TakeDetails> details,
                                     std::shared_ptr<AvatarDescriptorRecord> avatar, const std::string& name,
                                     float start, float end) {
  return CutTakeBy(source, std::move(details), std::move(avatar), name, start, end, RangeRule::Frames);
}

}  // namespace TakeLoader

}  // namespace appweave
