// The range copy of a take's stores of device messages (data files 2 to 5), whose message types
// belong to the device bridges (TakeLoader.ExtractRange over their parsers and keys). The bridges
// library installs IStoreRangeCopier at start-up. Data file 1 (recorded tracking frames) is
// copied by the core itself (Workspace::CopyStoreRange). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/avatar/seams/SeamRegistry.h"
#include "app/core/FrameWindow.h"

namespace appweave {

class Workspace;

class IStoreRangeCopier {
 public:
  static constexpr const char* kSeamName = "store range copier";
  virtual ~IStoreRangeCopier() = default;
  // Copies the records of data file fileIndex (2 to 5) at the root-relative path whose keys lie in
  // the fractions [start, end] of the store's key span (by RangeRule::Frames: the records of the
  // frame window) into a new store in outputFolder; returns its absolute path. An empty relative
  // path gives an empty store. Read errors throw.
  virtual std::string CopyRange(const Workspace& workspace, std::int32_t fileIndex,
                                const std::string& relativePath, float start, float end,
                                const std::string& outputFolder, RangeRule rule) = 0;
};

using StoreRangeSeam = SeamRegistry<IStoreRangeCopier>;

}  // namespace appweave
