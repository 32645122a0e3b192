/*
 * Carries an update from address to running installer: a coroutine downloads the program and then
 * its signature, checks the pair, starts the program and quits the application. Progress and
 * outcome travel through a shared state object that the waiting overlay reads. Failures up to the
 * check are gathered in its Error field and meet in one block that logs, tells the user and
 * deletes the download. The order matters: the path is stored before the transfer so that cleanup
 * can find the folder, and the start comes after the check has passed. Platform, key and stall
 * time are read through accessors that prefer a test override.
 */
#include "app/ui/pages/InstallerLaunch.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/FileDescriptor.h"
#include "app/foundation/ProcessLauncher.h"
#include "app/ui/pages/InstallerPublicKey.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/web/WebRequest.h"

namespace appweave::ui {

namespace {

namespace texts = PageTexts;

bool IsLinux(engine::RuntimePlatform platform) {
  return platform == engine::RuntimePlatform::LinuxPlayer || platform == engine::RuntimePlatform::LinuxEditor;
}

// Accepts exactly two hex digits for each key byte, 64 for 32 bytes. No characters to ignore are
// given to the parser, so spaces or colons between digits make it fail.
std::optional<InstallerPublicKey> KeyFromHex(std::string_view hex) {
  InstallerPublicKey key{};
  std::size_t length = 0;
  if (hex.size() != key.size() * 2 ||
      sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
      length != key.size()) {
    return std::nullopt;
  }
  return key;
}

// Reads up to one byte more than the limit, so an oversized file shows itself by its length: a
// limit of 1024 can return 1025 bytes. A file that can't be opened gives an empty string.
std::string ReadSmallFile(const std::string& path, std::size_t limit) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes;
  bytes.resize(limit + 1);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

// Verifies the detached signature over the whole file, mapped read-only rather than copied (an
// installer may be up to the download cap).
bool SignatureVerifies(const std::string& path, const std::string& signature, const InstallerPublicKey& key) {
  // The verify call takes no signature length and reads a fixed number of bytes, so the size must
  // match first. sodium_init returns 1 when it has already run, hence the test for a negative
  // result.
  if (signature.size() != crypto_sign_BYTES || sodium_init() < 0) return false;
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  // The checks use the open descriptor, so they describe the very file that is mapped. Size 0 must
  // be turned away here because mmap rejects an empty length.
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return false;
  const auto size = static_cast<std::size_t>(info.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.get(), 0);
  if (mapped == MAP_FAILED) return false;
  const bool verifies = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                                    static_cast<const unsigned char*>(mapped), size, key.data()) == 0;
  ::munmap(mapped, size);
  return verifies;
}

// The description of an exception caught while the update ran.
std::string Describe(const std::exception_ptr& caught) {
  // An exception_ptr can't be inspected directly; rethrowing it lets the catch clauses sort it by
  // type.
  try {
    std::rethrow_exception(caught);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

void RemoveDownload(const std::string& path) {
  // The whole parent folder goes, with the signature and partial data in it, so path must lie in a
  // folder made for this download. An empty path means no file name was chosen yet.
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ignored);
}

// Returns when the transfer has ended, well or badly; the caller reads the result from the
// request. The references and the version view stay valid because the calling coroutine holds
// their objects while it waits here.
engine::IEnumerator Fetch(engine::WebRequest& request, InstallerDownloadState& state, std::string_view version) {
  request.Send();
  while (!request.Poll()) {
    // The cast drops the fraction, so 0.999 shows as 99%.
    const int percent = static_cast<int>(request.downloadProgress() * 100.0f);
    state.Text = std::string(texts::kInstallerProgressPrefix) + std::string(version) + " (" +
                 std::to_string(percent) + "%)" + std::string(texts::kInstallerProgressSuffix);
    co_yield nullptr;
  }
}

}  // namespace

engine::RuntimePlatform InstallerLaunch::Platform() {
  return platformOverride_ ? *platformOverride_ : engine::Application::platform();
}

std::optional<InstallerPublicKey> InstallerLaunch::PublicKey() {
  // A separate flag is needed because an override of nullopt is meaningful: it stands for a build
  // with no key.
  if (keyOverridden_) return keyOverride_;
  return KeyFromHex(kReleasePublicKeyHex);
}

int InstallerLaunch::StallSeconds() { return stallSecondsOverride_ > 0 ? stallSecondsOverride_ : kStallSeconds; }

void InstallerLaunch::ResetForTests() {
  stallSecondsOverride_ = 0;
  platformOverride_.reset();
  starter_ = nullptr;
  keyOverride_.reset();
  keyOverridden_ = false;
  AllowLoopbackHttpForTests = false;
}

bool InstallerLaunch::IsAllowedAddress(std::string_view url) {
  // The prefix is 8 characters long, so a bare scheme with nothing after it is refused. The
  // comparison is case-sensitive. In the loopback form the closing colon matters: without it, a
  // longer host name starting with the same digits would match.
  if (url.starts_with("https://")) return url.size() > 8;
  return AllowLoopbackHttpForTests && url.starts_with("http://127.0.0.1:");
}

std::string InstallerLaunch::MakeDownloadFolder() {
  // mkdtemp overwrites the six X characters in place, so after success this string holds the real
  // folder path.
  std::string pattern = engine::Application::temporaryCachePath() + "/installer-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {  // mkdtemp makes it 0700
    engine::Debug::LogError(std::string(texts::kInstallerLogPrefix) + "cannot make a folder in " +
                            engine::Application::temporaryCachePath() + ": " + std::strerror(errno));
    return {};
  }
  return pattern;
}

std::string InstallerLaunch::LocalFileName(engine::RuntimePlatform platform) {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  // The low half of the byte stays random: 0xab becomes 0x4b. In byte 8 the low six bits stay, so
  // 0xff becomes 0xbf.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // variant 1
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) name += '-';
    name += kHex[bytes[i] >> 4];
    name += kHex[bytes[i] & 0x0f];
  }
  name += IsLinux(platform) ? texts::kInstallerLinuxExtension : texts::kInstallerWindowsExtension;
  return name;
}

std::optional<std::string> InstallerLaunch::CheckInstaller(const std::string& path, const std::string& signaturePath,
                                                           engine::RuntimePlatform platform) {
  const std::optional<InstallerPublicKey> key = PublicKey();
  if (!key) return std::string(texts::kInstallerNoKey);
  // Read-only from here on, so the bytes checked are the bytes started.
  struct stat info {};
  // lstat doesn't follow a symbolic link, so a link is refused here, before chmod, which would act
  // on its target.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
    return std::string(texts::kInstallerEmpty);
  }
  // The mode also grants the execute permission that the Linux script's exec needs.
  if (::chmod(path.c_str(), 0500) != 0) return std::string(texts::kInstallerEmpty);
  // A limit of 1 reads at most two bytes. A one-byte file gives a shorter string and fails the
  // comparison.
  const std::string head = ReadSmallFile(path, 1).substr(0, 2);
  const std::string expected = IsLinux(platform) ? "#!" : "MZ";
  if (head != expected) return std::string(texts::kInstallerNotExecutable);
  const std::string signature = ReadSmallFile(signaturePath, kMaxSignatureBytes);
  if (!SignatureVerifies(path, signature, *key)) return std::string(texts::kInstallerBadSignature);
  return std::nullopt;
}

bool InstallerLaunch::StartInstaller(const std::string& path, engine::RuntimePlatform platform) {
  std::string program = path;
  std::vector<std::string> arguments;
  if (IsLinux(platform)) {
    program = "/bin/sh";
    // After "-c" and the script, sh takes the next argument as $0, so the script name fills that
    // place and the process id and path become $1 and $2.
    arguments = {"-c", kWaitScript, kWaitScriptName, std::to_string(ProcessLauncher::GetProcessId()), path};
  }
  if (starter_) return starter_(program, arguments);
  return ProcessLauncher::OpenFile(program, arguments, false);
}

// The record and the state pointer are taken by value, so they live in the coroutine across its
// suspensions.
engine::IEnumerator InstallerLaunch::DownloadAndLaunchRoutine(VersionRecord record,
                                                              std::shared_ptr<InstallerDownloadState> state) {
  const engine::RuntimePlatform platform = Platform();
  state->Text = std::string(texts::kInstallerProgressPrefix) + record.Version + std::string(texts::kInstallerProgressSuffix);
  // Whatever goes wrong below ends as an error with Done set: the overlay waiting on this state
  // must never wait for ever.
  try {
    if (!PublicKey()) {
      state->Error = std::string(texts::kInstallerNoKey);
    } else if (!IsAllowedAddress(record.Url)) {
      state->Error = std::string(texts::kInstallerBadAddress);
    } else {
      const std::string folder = MakeDownloadFolder();
      if (folder.empty()) {
        state->Error = std::string(texts::kInstallerFailed);
      } else {
        const std::string name = LocalFileName(platform);
        // Set before the transfer starts, so a failure from here on leaves cleanup a path to work
        // from.
        state->Path = folder + "/" + name;
        const std::string signaturePath = state->Path + kSignatureSuffix;
        // No limit on the whole transfer (a large installer over a slow line takes its time), but
        // a server that stops sending, or never answers, ends the download instead of holding the
        // page.
        const int stall = StallSeconds();
        engine::WebRequest installer = engine::WebRequest::Download(record.Url, state->Path);
        installer.SetMaxResponseBytes(kMaxInstallerBytes);
        installer.SetMaxRedirects(engine::WebRequest::kDefaultMaxRedirects);
        installer.SetLowSpeedLimit(kStallBytesPerSecond, stall);
        installer.SetConnectTimeout(stall);
        co_yield Fetch(installer, *state, record.Version);
        engine::WebRequest signature = engine::WebRequest::Download(record.Url + kSignatureSuffix, signaturePath);
        signature.SetMaxResponseBytes(kMaxSignatureBytes);
        signature.SetLowSpeedLimit(kStallBytesPerSecond, stall);
        signature.SetConnectTimeout(stall);
        // The signature is requested only after the installer has arrived. The installer's result
        // is therefore tested first below, since after its failure the signature request was never
        // sent.
        if (installer.result() == engine::WebRequestResult::Success) co_yield Fetch(signature, *state, record.Version);
        if (installer.result() != engine::WebRequestResult::Success) {
          state->Error = installer.error();
        } else if (signature.result() != engine::WebRequestResult::Success) {
          state->Error = std::string(texts::kInstallerBadSignature) + " (" + signature.error() + ")";
        } else {
          state->Error = CheckInstaller(state->Path, signaturePath, platform);
        }
      }
    }
  } catch (...) {
    state->Error = Describe(std::current_exception());
  }
  // Nothing below suspends the routine, so an overlay polling on the same thread sees Done
  // together with the final text.
  state->Done = true;
  if (state->Error || state->Cancelled) {
    // A cancel takes precedence and may come with no Error; without one, the enclosing condition
    // guarantees that Error is set, so reading it is valid.
    engine::Debug::LogError(std::string(texts::kInstallerLogPrefix) +
                            (state->Cancelled ? std::string(texts::kInstallerCancelled) : *state->Error));
    // The user is told why: the refusal's own cause (shown as text, whatever it holds); a
    // cancelled download only that it did not complete.
    const std::string told = state->Cancelled ? std::string(texts::kInstallerFailed)
                                              : std::string(texts::kInstallerRefusedPrefix) +
                                                    engine::RichText::Escape(*state->Error) + ".";
    state->Text = told;
    MessageQueue::Post(told, MessageKind::Error);
    RemoveDownload(state->Path);
    co_return;
  }
  state->Text = std::string(texts::kInstallerProgressPrefix) + record.Version + std::string(texts::kInstallerDoneSuffix);
  bool started = false;
  // This needs its own try because the one above has ended: an exception here leaves started false
  // and leads to the launch failure message.
  try {
    started = StartInstaller(state->Path, platform);
  } catch (...) {
    engine::Debug::LogError(std::string(texts::kInstallerStartLogPrefix) + Describe(std::current_exception()));
  }
  if (started) {
    state->Started = true;
    // On Linux the started script is waiting for this process to end, so the installer runs after
    // the quit.
    engine::Application::Quit(0);
  } else {
    MessageQueue::Post(texts::kInstallerLaunchFailed, MessageKind::Error);
  }
}

}  // namespace appweave::ui
