// `TakeLoader::CropTake`: the take editor's crop, a copy of the part of a take that its range
// labels name. Unlike CutTake, which keeps the records within the fractions of each store's time
// span, every data file keeps exactly the records of its frame window (FrameWindow::Of of its
// record count and the fractions), so the copy holds as many frames as the labels say. The
// copies live in a private work folder deleted on every path. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "app/core/TakeDetails.h"
#include "app/core/TakeRecord.h"
#include "app/core/seams/AvatarDescriptorRecord.h"

namespace appweave::TakeLoader {

std::shared_ptr<TakeRecord> CropTake(const TakeRecord& source, std::shared_ptr<TakeDetails> details,
                                     std::shared_ptr<AvatarDescriptorRecord> avatar, const std::string& name,
                                     float start, float end);

}  // namespace appweave::TakeLoader
