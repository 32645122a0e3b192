// `TextureDownloader`: pictures of web servers as engine textures, each downloaded once per
// installation and kept in a cache folder under the persistent data folder. A picture's cache file
// is named by the SHA-256 of its URL (hex) and the extension of its decoded type, so no URL can
// name a path; a download is stored only after it decoded as a PNG or JPEG of bounded size,
// written under a unique temporary name and renamed into place. Downloads have 30 s and at most
// kMaxPictureBytes. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/foundation/AsyncResult.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Texture2D.h"

namespace appweave::TextureDownloader {

using TextureResult = AsyncResult<engine::Ref<engine::Texture2D>>;

// Starts the load on host and returns its result at once: a texture (bilinear, clamped, not
// readable by scripts), or null when no picture could be had. A failed download stores nothing.
std::shared_ptr<TextureResult> LoadTexture(engine::MonoBehaviour& host, std::string url);

// The cache folder.
std::string GetCacheFolder();
// The cache file name of url without its extension: 64 hex digits.
std::string CacheKey(std::string_view url);
// The cached file of url, when there is one.
std::optional<std::string> FindCached(std::string_view url);

}  // namespace appweave::TextureDownloader
