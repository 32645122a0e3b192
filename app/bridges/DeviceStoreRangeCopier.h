// The range copy of a take's second to fifth data files (live-studio frames, glove updates, hand
// frames, camera images) through TakeLoader::ExtractRange, keyed by each message's own time: the
// scene time, the glove stamp, the hand datagram time and the camera frame id.
#pragma once

#include "app/core/seams/StoreRangeSeam.h"

namespace appweave {

class DeviceStoreRangeCopier final : public IStoreRangeCopier {
 public:
  // Throws InvalidDataError for a file index outside 2 to 5 and for a path outside the
  // workspace; read errors of the store propagate.
  std::string CopyRange(const Workspace& workspace, std::int32_t fileIndex, const std::string& relativePath,
                        float start, float end, const std::string& outputFolder,
                        RangeRule rule) override;
};

}  // namespace appweave
