/*
 * Loads a picture by url through a disk cache and hands it over as a texture in a shared result.
 * LoadRoutine looks for a cached file first and runs DownloadRoutine only on a miss; both cases
 * then read the picture from the cache folder. A download gets its final name only after its bytes
 * pass the picture check, so FindCached does not see unfinished files.
 */
#include "app/web/TextureDownloader.h"

#include <sodium.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/foundation/StoragePaths.h"
#include "app/web/PictureCheck.h"
#include "app/web/WebProtocol.h"
#include "app/web/WebServiceAddress.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/web/WebRequest.h"

namespace appweave::TextureDownloader {

namespace {

namespace fs = std::filesystem;
namespace protocol = web_protocol;

// An extension CheckPicture can return must be listed here too, or FindCached would miss the
// stored file and each load would download it again.
constexpr std::array<std::string_view, 2> kExtensions{".png", ".jpg"};

// A file that cannot be opened gives an empty list, not an exception.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A name no other load uses at the same time.
std::string TemporaryPath(const std::string& folder, const std::string& key) {
  // Eight random bytes make 16 hex digits; the 17th character of the text buffer holds the
  // terminator.
  std::array<unsigned char, 8> random{};
  randombytes_buf(random.data(), random.size());
  std::array<char, 17> hex{};
  sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
  return folder + "/" + key + "." + hex.data() + ".download";
}

// Downloads url into the cache when it is a picture; the cached path, or none.
engine::IEnumerator DownloadRoutine(std::string url, std::string folder, std::shared_ptr<std::optional<std::string>> cached) {
  const std::string key = CacheKey(url);
  // The temporary file sits in the cache folder itself, so the later rename stays on one file
  // system. Its ending is not one FindCached looks for.
  const std::string temporary = TemporaryPath(folder, key);
  engine::WebRequest request = engine::WebRequest::Download(url, temporary);
  request.SetTimeout(protocol::kPictureTimeoutSeconds);
  request.SetConnectTimeout(protocol::kConnectTimeoutSeconds);
  // The size limit also bounds memory, since the whole file is read in for the check.
  request.SetMaxResponseBytes(protocol::kMaxPictureBytes);
  if (!WebServiceAddress::ExtraCaFile().empty()) request.SetExtraCaFile(WebServiceAddress::ExtraCaFile());
  co_yield request.SendRoutine();
  if (request.result() != engine::WebRequestResult::Success) {
    engine::Debug::LogWarning("Picture download failed: " + request.error());
    co_return;
  }
  std::error_code error;
  const std::vector<std::uint8_t> bytes = ReadBytes(temporary);
  const std::optional<std::string_view> extension = CheckPicture(bytes);
  if (!extension) {
    engine::Debug::LogWarning("Picture download is not a picture this cache keeps: " + url);
    fs::remove(temporary, error);
    co_return;
  }
  const std::string target = folder + "/" + key + std::string(*extension);
  // On POSIX systems the rename replaces an existing target in one step, so when two loads of one
  // url finish, the later file takes the place of the earlier and a reader sees a whole picture.
  fs::rename(temporary, target, error);
  if (error) {
    // The message is logged before the removal because that call overwrites the error code.
    engine::Debug::LogWarning("Picture cannot be stored in the cache: " + error.message());
    fs::remove(temporary, error);
    co_return;
  }
  *cached = target;
}

// The parameters are taken by value because the routine outlives the call that made it. A folder
// that cannot be made and a failed download both complete the result with null, so the waiting
// caller learns of the failure.
engine::IEnumerator LoadRoutine(std::string url, std::shared_ptr<TextureResult> result) {
  const std::string folder = GetCacheFolder();
  try {
    StoragePaths::EnsureDirectory(folder);
  } catch (const IoError& error) {
    engine::Debug::LogWarning(error.what());
    result->SetResult(nullptr);
    co_return;
  }
  // The shared optional carries the path back from the nested routine, which has no return value
  // of its own. A hit makes no request and has no age check, so a picture changed behind the same
  // url is not noticed while its file exists.
  auto cached = std::make_shared<std::optional<std::string>>(FindCached(url));
  if (!*cached) co_yield DownloadRoutine(url, folder, cached);
  if (!*cached) {
    result->SetResult(nullptr);
    co_return;
  }
  auto texture = engine::Texture2D::Create(2, 2);
  texture->SetFilterMode(engine::FilterMode::Bilinear);
  texture->SetWrapMode(engine::TextureWrapMode::Clamp);
  texture->LoadImage(ReadBytes(**cached), /*markNonReadable=*/true);
  result->SetResult(texture);
}

}  // namespace

std::string GetCacheFolder() {
  return engine::Application::persistentDataPath() + "/" + std::string(protocol::kTextureCacheFolder);
}

// Hashing turns a url of any length and characters into 64 hex digits that fit a file name. Urls
// that differ in a single character, such as in the query, get separate entries.
std::string CacheKey(std::string_view url) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(url.data()), url.size());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data(), crypto_hash_sha256_BYTES * 2);
}

std::optional<std::string> FindCached(std::string_view url) {
  const std::string base = GetCacheFolder() + "/" + CacheKey(url);
  for (const std::string_view extension : kExtensions) {
    std::error_code error;
    const std::string path = base + std::string(extension);
    // The status is taken without following links, so a link under that name does not count as a
    // hit. A missing file sets the error code and does not throw.
    if (fs::is_regular_file(fs::symlink_status(path, error))) return path;
  }
  return std::nullopt;
}

// Loads in progress are not shared: two calls for the same uncached url can both download it, each
// to its own temporary file.
std::shared_ptr<TextureResult> LoadTexture(engine::MonoBehaviour& host, std::string url) {
  auto result = std::make_shared<TextureResult>();
  host.StartCoroutine(LoadRoutine(std::move(url), result));
  return result;
}

}  // namespace appweave::TextureDownloader
