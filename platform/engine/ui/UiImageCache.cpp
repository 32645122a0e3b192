/*
 * Turns an image path into a texture by resolving it against the resources folder, checking its
 * size, decoding its bytes and remembering the outcome under the path as given.
 */
#include "platform/engine/ui/UiImageCache.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/ui/UiParseException.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace engine {

namespace {
// The transparent comparator lets find take a string_view without building a string.
std::map<std::string, Ref<Texture2D>, std::less<>>& Cache() {
  static std::map<std::string, Ref<Texture2D>, std::less<>> cache;
  return cache;
}
}  // namespace

Ref<Texture2D> UiImageCache::Load(std::string_view path) {
  auto& cache = Cache();
  if (const auto it = cache.find(path); it != cache.end()) return it->second;
  Ref<Texture2D> texture;
  try {
    const auto file = VisualTreeAsset::ResolveInside(Resources::Folder(), path, std::string(path) + ":1:1");
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Checked before reading, so a file reported as oversized is not pulled into memory.
    if (ec || size > kMaxImageBytes) throw EngineException("missing or larger than 16 MiB");
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ref<Texture2D> loaded = Texture2D::Create(1, 1);
    if (!loaded->LoadImage(bytes)) throw EngineException("not a PNG or JPEG image");
    // Assigned only after decoding succeeds, so a failure leaves the result empty.
    texture = loaded;
  } catch (const std::exception& e) {
    Debug::LogWarning("UI image \"" + std::string(path) + "\": " + e.what());
  }
  // Failures are stored too, so a bad path is neither retried nor warned about again until Clear.
  cache.emplace(std::string(path), texture);
  return texture;
}

void UiImageCache::Clear() { Cache().clear(); }

}  // namespace engine
