/*
 * Reads stored takes, hand data and exported models back from disk and condenses each into a
 * one-line summary. A check either returns that line or throws, so the caller has no separate
 * status to test. Packet stores go through one reader template, each with the decoder of its
 * message type, and are judged by their record counts; exports go through assimp. The checks share
 * no state and can run in any order.
 */
#include "player/OutputCheck.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/bridges/HandBridge.h"
#include "app/core/CoreTexts.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/tracking/ObjsFrameSubscriber.h"

namespace appweave::player {

namespace {

// 1 << 30 is 1,073,741,824 bytes; the message in CheckExport spells the limit out as 1 GiB, so
// change both together.
constexpr std::uintmax_t kMaxExportBytes = 1ull << 30;

}  // namespace

std::string OutputCheck::CheckTake(const std::string& folder) {
  std::filesystem::path store = folder;
  std::error_code ignored;
  // A folder gets the store's file name appended. Any other path, a missing one included, goes to
  // the reader as given, because the error-code overload returns false instead of throwing.
  if (std::filesystem::is_directory(store, ignored)) store /= std::string(CoreTexts::kInputStoreName);
  const PacketStoreReader<ObjsFrame> reader(store.string(), &ObjsFrameSubscriber::Decode);
  if (reader.Count() < 1) throw InvalidDataError(store.string() + ": the take holds no frames");
  return store.string() + ": " + std::to_string(reader.Count()) + " frames";
}

std::string OutputCheck::CheckPostprocessed(const std::string& folder) {
  std::error_code ignored;
  const std::filesystem::path take = std::filesystem::weakly_canonical(folder, ignored);
  // The root lies two levels up: /data/ws/takes/t1 gives /data/ws.
  const std::filesystem::path root = take.parent_path().parent_path();
  const std::shared_ptr<Workspace> workspace = Workspace::Peek(root.string());
  if (!workspace) throw InvalidDataError(root.string() + ": no workspace index");
  std::shared_ptr<TakeRecord> record;
  std::filesystem::path stored;
  for (const auto& candidate : workspace->Takes) {
    if (!candidate || candidate->DataPath.empty()) continue;
    const std::filesystem::path path = StoragePaths::ResolveRelative(*workspace, candidate->DataPath);
    // The take is found by where its data lies, not by its name. Both sides are made canonical, so
    // symbolic links or ".." in either path don't prevent a match.
    if (std::filesystem::weakly_canonical(path, ignored).parent_path() == take) {
      record = candidate;
      stored = path;
      break;
    }
  }
  if (!record) throw InvalidDataError(take.string() + ": no take of the workspace keeps its data here");
  if (!record->IsPostprocessed()) throw InvalidDataError("take \"" + record->Name + "\" is not marked post-processed");
  // The folder already matched, so the file name alone tells whether the record points at the
  // post-processed store or at another file beside it.
  if (stored.filename() != CoreTexts::kOutputStoreName) {
    throw InvalidDataError("take \"" + record->Name + "\" points at " + stored.filename().string() +
                           ", not at the post-processed store");
  }
  const PacketStoreReader<ObjsFrame> output(stored.string(), &ObjsFrameSubscriber::Decode);
  const PacketStoreReader<ObjsFrame> input((take / std::string(CoreTexts::kInputStoreName)).string(),
                                           &ObjsFrameSubscriber::Decode);
  if (output.Count() != input.Count()) {
    throw InvalidDataError(stored.string() + ": " + std::to_string(output.Count()) + " frames, the recording " +
                           std::to_string(input.Count()));
  }
  return "take \"" + record->Name + "\": post-processed (pipeline " + record->PipelineVersion + "), " +
         std::to_string(output.Count()) + " frames in " + stored.string();
}

std::string OutputCheck::CheckHandStore(const std::string& path) {
  const PacketStoreReader<HandFrameMessage> reader(path, &HandBridge::Decode);
  if (reader.Count() < 1) throw InvalidDataError(path + ": the store holds no hand frames");
  std::int32_t tracked = 0;
  for (const auto& record : reader.Records()) {
    // A frame with both hands tracked counts once. The count is only reported: a store without any
    // tracked hand passes.
    if (record.Message.FirstHand.Tracked || record.Message.SecondHand.Tracked) ++tracked;
  }
  return path + ": " + std::to_string(reader.Count()) + " hand frames, " + std::to_string(tracked) +
         " with a tracked hand";
}

std::string OutputCheck::CheckExport(const std::string& path) {
  std::error_code error;
  // The size is checked before assimp loads anything; a path whose size can't be read ends here as
  // an IoError.
  const auto size = std::filesystem::file_size(path, error);
  if (error) throw IoError(path + ": " + error.message());
  if (size > kMaxExportBytes) throw InvalidDataError(path + ": larger than 1 GiB");
  // assimp itself, not the avatar import's model reader: an export holds a skeleton and its
  // motion, and may hold no mesh, which assimp flags as an incomplete scene and the avatar import
  // rightly refuses.
  Assimp::Importer importer;
  // The importer owns the scene, so the pointer is good only while importer lives.
  const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
  if (scene == nullptr) throw InvalidDataError(path + ": " + importer.GetErrorString());
  if (scene->mRootNode == nullptr) throw InvalidDataError(path + ": the file has no nodes");
  std::size_t nodes = 0;
  // An explicit stack replaces recursion, so a deep node chain can't exhaust the call stack.
  std::vector<const aiNode*> pending{scene->mRootNode};
  while (!pending.empty()) {
    const aiNode* node = pending.back();
    pending.pop_back();
    ++nodes;
    for (unsigned i = 0; i < node->mNumChildren; ++i) pending.push_back(node->mChildren[i]);
  }
  unsigned channels = 0;
  // Channels are summed over the animations: two with 50 channels each give 100. A file without
  // animations leaves 0 and is refused.
  for (unsigned i = 0; i < scene->mNumAnimations; ++i) channels += scene->mAnimations[i]->mNumChannels;
  if (channels == 0) throw InvalidDataError(path + ": the file holds no animated node");
  return path + ": " + std::to_string(nodes) + " nodes, " + std::to_string(scene->mNumAnimations) + " animation(s), " +
         std::to_string(channels) + " animated nodes, " + std::to_string(scene->mNumMeshes) + " meshes";
}

}  // namespace appweave::player
