// `OutputCheck`: reads back what a studio session wrote, for `studio --check-take`,
// `--check-postprocessed`, `--check-export` and `--check-hand-store` (the quick start fails when
// one fails): a take folder's tracked-frame store must read whole and hold at least one frame; a
// post-processed take must be marked so in the workspace index and point at the post-processed
// store beside its recorded one, both reading whole with the same frame count; a take's hand store
// must read whole through the hand bridge's decoder and hold at least one hand frame; an exported
// model (BVH, FBX, at most 1 GiB) must load through assimp with at least one animated node. Each
// returns a one-line summary and throws (the reader's own error, or InvalidDataError) when the
// output does not read back. Any thread.
#pragma once

#include <string>

namespace appweave::player {

class OutputCheck {
 public:
  OutputCheck() = delete;

  // folder: a take folder (its "ObjsFrame.packets.bin") or the store file itself.
  static std::string CheckTake(const std::string& folder);
  // folder: a take folder of a workspace ("<root>/takes/<take>"); the index is read from root.
  static std::string CheckPostprocessed(const std::string& folder);
  static std::string CheckExport(const std::string& path);
  // path: the hand store file (the take record's DataPath4, resolved).
  static std::string CheckHandStore(const std::string& path);
};

}  // namespace appweave::player
