#pragma once
// Images named by style sheets (background-image: url("path")), read once from the data folder
// (the resources folder) as textures. Paths must stay inside the folder; a missing, unsafe or
// undecodable image logs a warning once and draws nothing. Main thread only.

#include <string_view>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Texture2D.h"

namespace engine {

class UiImageCache {
 public:
  UiImageCache() = delete;
  static constexpr std::size_t kMaxImageBytes = 16u << 20;
  // The texture of path; a missing Ref when it cannot be read.
  static Ref<Texture2D> Load(std::string_view path);
  static void Clear();
};

}  // namespace engine
