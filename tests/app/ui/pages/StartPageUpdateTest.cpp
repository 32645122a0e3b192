/*
 * Checks which release is offered as an update and how its installer is downloaded, verified and
 * started. The choice tests are direct calls on small lists of release records. The installer
 * tests run the launch routine as a coroutine: a local HTTP server hands out installers and
 * signatures made with a test key, and frames are stepped until the shared download state is done.
 * The program starter and the message queue are replaced by recorders, so the tests can judge what
 * would have been started, what the user was told and what stayed on disk. Launcher settings and
 * environment variables are process-wide, so they are set before each installer test and reset
 * after it.
 */
#include <gtest/gtest.h>

#include <sodium.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/ui/pages/InstallerLaunch.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/UpdateChoice.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"
#include "tests/platform/engine/web/LocalHttpServer.h"

namespace appweave::ui {
namespace {

// Only the version is required; the defaults give an enabled release whose service bounds are
// empty strings.
VersionRecord Release(std::string version, bool enabled = true, std::string low = "", std::string high = "") {
  VersionRecord record;
  record.Version = std::move(version);
  record.Enabled = enabled;
  record.LowestServiceVersion = std::move(low);
  record.HighestServiceVersion = std::move(high);
  return record;
}

// The entries come back sorted by version, lowest first, without the installed version itself. An
// offer needs both a higher version and another major number: from 2.3.1, 2.5.0 is listed but not
// offered because the major is still 2, and from 3.1.0, 2.9.0 is listed but not offered because it
// is older.
TEST(UpdateChoiceTest, OnlyANewerOtherMajorReleaseIsOffered) {
  struct Case {
    std::string installed;
    std::vector<VersionRecord> releases;
    std::vector<std::string> entries;
    std::string offer;  // empty: none
  };
  const std::vector<Case> cases = {
      {"2.3.1", {Release("3.0.0"), Release("2.4.0"), Release("3.1.0")}, {"2.4.0", "3.0.0", "3.1.0"}, "3.1.0"},
      {"2.3.1", {Release("2.4.0"), Release("2.5.0")}, {"2.4.0", "2.5.0"}, ""},
      {"3.1.0", {Release("2.9.0"), Release("3.1.0")}, {"2.9.0"}, ""},
      // Disabled and unreadable releases never take part.
      {"2.3.1", {Release("4.0.0", false), Release("five"), Release("3.0.0")}, {"3.0.0"}, "3.0.0"},
      // A build number sorts above the same version without one.
      {"2.3.1", {Release("3.0.0.7"), Release("3.0.0")}, {"3.0.0", "3.0.0.7"}, "3.0.0.7"},
  };
  for (const Case& c : cases) {
    const UpdateChoice choice = UpdateChoice::Build(c.releases, c.installed);
    std::vector<std::string> entries;
    for (const UpdateEntry& entry : choice.entries()) entries.push_back(entry.Record.Version);
    EXPECT_EQ(entries, c.entries) << c.installed;
    const auto offer = choice.FindLatestUpdate(true);
    // A missing offer is turned into an empty string, so it can be compared with the table's empty
    // entry.
    EXPECT_EQ(offer ? offer->Record.Version : std::string(), c.offer) << c.installed;
  }
}

TEST(UpdateChoiceTest, TheRunningReleasesServiceBoundsApplyEvenWhenItIsDisabled) {
  AppState::ResetToDefaults();
  // 2.3.10 comes first to show that versions are matched whole and not by prefix. Two records
  // carry 2.3.1, and the bounds expected below are those of the earlier one, although it is
  // disabled.
  const std::vector<VersionRecord> releases = {Release("2.3.10", true, "9.0.0", "9.9.9"),
                                               Release("2.3.1", false, "1.2.0", "1.8.5"),
                                               Release("2.3.1", true, "7.0.0", "7.0.0")};
  EXPECT_TRUE(UpdateChoice::ApplyRunningRelease(releases, "2.3.1"));
  EXPECT_EQ(AppState::MinServiceVersion.ToString(), "1.2.0");
  EXPECT_EQ(AppState::MaxServiceVersion.ToString(), "1.8.5");
  // An unreadable bound keeps the one held; no record changes nothing.
  EXPECT_TRUE(UpdateChoice::ApplyRunningRelease(std::vector{Release("2.3.1", false, "x", "2.0.0")}, "2.3.1"));
  EXPECT_EQ(AppState::MinServiceVersion.ToString(), "1.2.0");
  EXPECT_EQ(AppState::MaxServiceVersion.ToString(), "2.0.0");
  // "2.3" equals none of the listed versions, so the call reports false and the bounds set above
  // stay.
  EXPECT_FALSE(UpdateChoice::ApplyRunningRelease(releases, "2.3"));
  EXPECT_EQ(AppState::MaxServiceVersion.ToString(), "2.0.0");
  // The bounds are static state of AppState, so they are put back for the tests that follow.
  AppState::ResetToDefaults();
}

TEST(UpdateChoiceTest, TheReleaseListReaderTakesAnArrayOfRecordsOnly) {
  // The bare number 5 is skipped without failing the list, which leaves two records. The second
  // has only a version and reads as disabled, so a release must say that it is enabled. An object
  // in place of the array, or text that breaks off, gives no list at all.
  const auto list = UpdateChoice::ReadReleaseList(
      R"([{"version":"3.1.0","enabled":true,"url":"https://x/i.run","service_min":"1.0.0"}, 5, {"version":"2"}])");
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].Version, "3.1.0");
  EXPECT_TRUE((*list)[0].Enabled);
  EXPECT_EQ((*list)[0].LowestServiceVersion, "1.0.0");
  EXPECT_FALSE((*list)[1].Enabled);
  EXPECT_FALSE(UpdateChoice::ReadReleaseList(R"({"version":"3.1.0"})").has_value());
  EXPECT_FALSE(UpdateChoice::ReadReleaseList("[1,").has_value());
}

// ---- Installer download and launch ----

std::string FixtureHex(const char* name) {
  std::ifstream file(std::string(INSTALLER_TEST_KEYS_DIR) + "/" + name);
  std::string hex;
  // Extraction stops at white space, so a line break at the end of the key file does not become
  // part of the hex text.
  file >> hex;
  return hex;
}

// The caller fixes the length in bytes through N, as the hex text holds two digits for each byte.
template <std::size_t N>
std::array<unsigned char, N> FromHex(const std::string& hex) {
  std::array<unsigned char, N> bytes{};
  sodium_hex2bin(bytes.data(), N, hex.data(), hex.size(), nullptr, nullptr, nullptr);
  return bytes;
}

// Makes the raw detached signature that the tests serve beside an installer under the same path
// plus ".sig". It covers the exact bytes of the content, so content and signature have to be made
// from the same string.
std::string Sign(const std::string& content) {
  const auto secret = FromHex<crypto_sign_SECRETKEYBYTES>(FixtureHex("test_secret_key.hex"));
  std::string signature(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(content.data()), content.size(), secret.data());
  return signature;
}

// An empty component, needed because a coroutine has to be started on one.
class Host : public engine::MonoBehaviour {};

// One request to start a program, recorded in place of starting it.
struct StartCall {
  std::string Program;
  std::vector<std::string> Arguments;
};

// Tests put the served files into files_, call Run and then look at the returned state, calls_,
// messages_ and the cache folder.
class InstallerLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    // The process id keeps test processes that run side by side out of each other's folder; the
    // removal clears what an earlier process with the same id may have left.
    temp_ = std::filesystem::temp_directory_path() / ("installer-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(temp_);
    std::filesystem::create_directories(temp_);
    ::setenv("STUDIO_TEMPORARY_CACHE_PATH", (temp_ / "cache").c_str(), 1);
    ::setenv("STUDIO_PERSISTENT_DATA_PATH", (temp_ / "data").c_str(), 1);
    InstallerLaunch::ResetForTests();
    // The local server speaks plain HTTP, which the launcher refuses unless this is set.
    InstallerLaunch::AllowLoopbackHttpForTests = true;
    // The public half of the key pair Sign uses; with another key the signed installers would be
    // refused.
    InstallerLaunch::SetPublicKeyForTests(FromHex<32>(FixtureHex("test_public_key.hex")));
    // Returning true tells the launcher that the program started, which is what leads it to ask
    // the application to quit.
    InstallerLaunch::SetStarterForTests([this](const std::string& program, const std::vector<std::string>& args) {
      calls_.push_back({program, args});
      return true;
    });
    // A server that sends the start of an installer and then nothing more, until the test ends.
    server_.server().Get("/stalled.sh", [this](const httplib::Request&, httplib::Response& response) {
      // The reply promises 1000 bytes and delivers 2. The next call has a non-zero offset and
      // waits on the server's thread until released_ is set, then returns false to break off the
      // transfer.
      response.set_content_provider(
          1000, "application/octet-stream", [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset == 0) return sink.write("#!", 2);
            while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
          });
    });
    // Registered after the stalled route because the server tries its handlers in order and this
    // pattern matches every path. A path not in files_ gets a 404, which is how a missing
    // signature is played.
    server_.server().Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      const auto found = files_.find(request.path);
      if (found == files_.end()) {
        response.status = 404;
        return;
      }
      response.set_content(found->second, "application/octet-stream");
    });
    server_.Start();
    host_ = engine::GameObject::Create("start page")->AddComponent<Host>();
  }
  void TearDown() override {
    // Has to come before Stop: a handler still waiting in the stalled reply leaves its loop only
    // once this is set.
    released_ = true;
    server_.Stop();
    engine::Object::DestroyImmediate(host_->gameObject());
    InstallerLaunch::ResetForTests();
    // A successful launch leaves a quit request behind, which the next test would otherwise find.
    engine::Application::ResetQuit();
    ::unsetenv("STUDIO_TEMPORARY_CACHE_PATH");
    ::unsetenv("STUDIO_PERSISTENT_DATA_PATH");
    std::filesystem::remove_all(temp_);
  }

  // Runs the routine for release at address path until it has ended.
  std::shared_ptr<InstallerDownloadState> Run(const std::string& path) {
    VersionRecord record = Release("3.1.0");
    record.Url = server_.Url(path);
    // Shared between the routine, which fills it in, and the test, which polls Done and reads the
    // outcome.
    auto state = std::make_shared<InstallerDownloadState>();
    host_->StartCoroutine(InstallerLaunch::DownloadAndLaunchRoutine(record, state));
    // Every step after the transfers runs in the frame that sets Done.
    for (int i = 0; i < 5000 && !state->Done; ++i) {
      // Frames advance game time only, so the short sleep gives the transfer real time to proceed.
      // After 5000 frames the loop gives up and returns a state whose Done is still false, so
      // callers check it.
      engine::PlayerLoop::RunFrame(1.0 / 60.0);
      if (!state->Done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return state;
  }
  // Files left in the temporary folder's download folders.
  int DownloadedFiles() const {
    // Counts regular files only, so an empty download folder left behind does not matter. The
    // iterator throws if the cache folder does not exist, so call this after a download has been
    // tried.
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_ / "cache")) {
      count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
  }

  std::filesystem::path temp_;
  // Atomic because the test's thread sets it while a server thread reads it.
  std::atomic<bool> released_{false};
  // Its handlers read files_ without a lock, so change that map only while no download is running.
  engine::test_support::LocalHttpServer server_;
  std::map<std::string, std::string> files_;
  std::vector<StartCall> calls_;
  engine::Ref<Host> host_;
  std::shared_ptr<test_support::RecordingMessages> messages_ = std::make_shared<test_support::RecordingMessages>();
  // Declared after messages_ because it is initialised from it.
  appweave::test_support::ScopedSeam<IMessageQueue> messageSeam_{messages_};
};

TEST_F(InstallerLaunchTest, ASignedScriptStartsAfterThisProcessWithPidAndPathAsArgumentsThenQuits) {
  const std::string installer = "#!/bin/sh\necho installing\n";
  files_["/setup.sh"] = installer;
  files_["/setup.sh.sig"] = Sign(installer);
  const auto state = Run("/setup.sh");
  ASSERT_TRUE(state->Done);
  EXPECT_FALSE(state->Error.has_value()) << state->Error.value_or("");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].Program, "/bin/sh");
  // With "sh -c", the argument after the script becomes $0, so the process id arrives as $1 and
  // the installer's path as $2. The path is thus passed as data and is not pasted into the script
  // text.
  const std::vector<std::string> expected = {"-c", InstallerLaunch::kWaitScript, InstallerLaunch::kWaitScriptName,
                                             std::to_string(::getpid()), state->Path};
  EXPECT_EQ(calls_[0].Arguments, expected);
  EXPECT_TRUE(engine::Application::quitRequested());
  EXPECT_EQ(engine::Application::exitCode(), 0);
  // A local name in a private folder of the private temporary folder, read-only to its owner.
  const std::filesystem::path path(state->Path);
  EXPECT_EQ(path.parent_path().parent_path(), std::filesystem::path(engine::Application::temporaryCachePath()));
  // A stem of 36 characters plus 4 for ".run"; the ".sh" of the address is not carried over.
  EXPECT_EQ(path.filename().string().size(), 36u + 4u);
  EXPECT_EQ(path.extension(), ".run");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds. 0500 lets the owner read and
  // execute but not write, so the file keeps no write permission after the check.
  EXPECT_EQ(info.st_mode & 0777, 0500u);
  ASSERT_EQ(::stat(path.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(InstallerLaunchTest, RefusedInstallersAreDeletedAndNothingStarts) {
  const std::string script = "#!/bin/sh\necho installing\n";
  const std::string windows = "MZ\x90\x00rest";
  struct Case {
    const char* name;
    std::string content;
    std::optional<std::string> signature;  // none: no signature file
  };
  // The first case has a matching signature, so the kind of file alone must be enough to refuse
  // it. The second signature belongs to a longer text, and the last is valid for zero bytes, so an
  // empty file is refused although its signature fits.
  const std::vector<Case> cases = {
      {"an executable of another platform", windows, Sign(windows)},
      {"a script with a bad signature", script, Sign(script + "tampered")},
      {"a script without a signature", script, std::nullopt},
      {"an empty file", "", Sign("")},
  };
  for (const Case& c : cases) {
    // Files and messages start afresh for each case. calls_ is left alone, as it has to stay empty
    // through all of them.
    files_.clear();
    messages_->Messages.clear();
    files_["/setup.sh"] = c.content;
    if (c.signature) files_["/setup.sh.sig"] = *c.signature;
    const auto state = Run("/setup.sh");
    EXPECT_TRUE(state->Done) << c.name;
    EXPECT_TRUE(state->Error.has_value()) << c.name;
    EXPECT_TRUE(calls_.empty()) << c.name;
    EXPECT_FALSE(engine::Application::quitRequested()) << c.name;
    EXPECT_EQ(DownloadedFiles(), 0) << c.name;
    // The user is told, as an error.
    ASSERT_EQ(messages_->Messages.size(), 1u) << c.name;
    EXPECT_EQ(messages_->Messages[0].Text, std::string(PageTexts::kInstallerRefusedPrefix) + *state->Error + ".") << c.name;
    EXPECT_EQ(messages_->Messages[0].Kind, MessageKind::Error) << c.name;
  }
}

// A server that stops sending in the middle of the installer ends the download once the stall
// window has passed (here shortened to 1 s): the overlay's state is done with an error, the user
// is told and the part file is gone.
TEST_F(InstallerLaunchTest, AStalledDownloadFailsInsteadOfWaitingForEver) {
  InstallerLaunch::SetStallSecondsForTests(1);
  VersionRecord record = Release("3.1.0");
  record.Url = server_.Url("/stalled.sh");
  const auto state = std::make_shared<InstallerDownloadState>();
  host_->StartCoroutine(InstallerLaunch::DownloadAndLaunchRoutine(record, state));
  // Up to 20 s of wall time, room for a loaded machine: the server itself never ends the reply.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Bounded by the clock and not by a number of frames as in Run, because the stall window is
  // measured in seconds.
  while (!state->Done && std::chrono::steady_clock::now() < end) {
    engine::PlayerLoop::RunFrame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(state->Done);
  EXPECT_TRUE(state->Error.has_value());
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(DownloadedFiles(), 0);
  ASSERT_EQ(messages_->Messages.size(), 1u);
  EXPECT_EQ(messages_->Messages[0].Kind, MessageKind::Error);
}

// A starter that throws leaves the page as a refused start does: the launch failure is posted as
// an error, the exception is logged with its text, and the application does not quit.
TEST_F(InstallerLaunchTest, AStartThatThrowsIsReportedAsALaunchFailure) {
  const std::string installer = "#!/bin/sh\necho installing\n";
  files_["/setup.sh"] = installer;
  files_["/setup.sh.sig"] = Sign(installer);
  // Replaces the recorder from SetUp. The installer is properly signed, so the routine gets as far
  // as the start.
  InstallerLaunch::SetStarterForTests([](const std::string&, const std::vector<std::string>&) -> bool {
    throw std::runtime_error("no shell");
  });
  engine::LogCapture log;
  const auto state = Run("/setup.sh");
  // Extra frames after the end, so that a late second message or quit request would still be seen
  // below.
  for (int i = 0; i < 3; ++i) engine::PlayerLoop::RunFrame(1.0 / 60.0);
  ASSERT_TRUE(state->Done);
  EXPECT_FALSE(state->Started);
  EXPECT_FALSE(engine::Application::quitRequested());
  ASSERT_EQ(messages_->Messages.size(), 1u);
  EXPECT_EQ(messages_->Messages[0].Text, PageTexts::kInstallerLaunchFailed);
  EXPECT_EQ(messages_->Messages[0].Kind, MessageKind::Error);
  // The throw is caught inside the routine and logged as an error; it does not reach the log as an
  // unhandled exception.
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0u);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string(PageTexts::kInstallerStartLogPrefix) + "no shell"));
}

TEST_F(InstallerLaunchTest, OnWindowsTheSignedExecutableItselfIsOpened) {
  InstallerLaunch::SetPlatformForTests(engine::RuntimePlatform::WindowsPlayer);
  // The length is given because the text contains a zero byte, at which a string built from the
  // bare literal would end.
  const std::string installer = std::string("MZ\x90\x00", 4) + "program";
  files_["/setup.exe"] = installer;
  files_["/setup.exe.sig"] = Sign(installer);
  const auto state = Run("/setup.exe");
  ASSERT_EQ(calls_.size(), 1u);
  // No shell and no wait script here: the downloaded file is the program and gets no arguments.
  EXPECT_EQ(calls_[0].Program, state->Path);
  EXPECT_TRUE(calls_[0].Arguments.empty());
  EXPECT_EQ(std::filesystem::path(state->Path).extension(), ".exe");
  EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(InstallerLaunchTest, WithoutAKeyOrOverPlainHttpNothingIsFetchedOrStarted) {
  const std::string installer = "#!/bin/sh\n";
  files_["/setup.sh"] = installer;
  files_["/setup.sh.sig"] = Sign(installer);
  InstallerLaunch::SetPublicKeyForTests(std::nullopt);
  auto state = Run("/setup.sh");
  EXPECT_TRUE(state->Error.has_value());
  // An empty path shows that the refusal comes before a local file has been named.
  EXPECT_TRUE(state->Path.empty());
  // The key is put back so that the plain HTTP address is the only reason left for the second
  // refusal.
  InstallerLaunch::SetPublicKeyForTests(FromHex<32>(FixtureHex("test_public_key.hex")));
  InstallerLaunch::AllowLoopbackHttpForTests = false;
  state = Run("/setup.sh");
  EXPECT_TRUE(state->Error.has_value());
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(InstallerLaunch::IsAllowedAddress("http://example.com/setup.sh"));
  EXPECT_TRUE(InstallerLaunch::IsAllowedAddress("https://example.com/setup.sh"));
}

TEST_F(InstallerLaunchTest, TheAddressNeverReachesAFileName) {
  const std::string installer = "#!/bin/sh\n";
  // The server decodes %20 before the lookup, so the keys hold spaces while the requested address
  // below does not.
  files_["/x;rm -rf ~.sh"] = installer;
  files_["/x;rm -rf ~.sh.sig"] = Sign(installer);
  const auto state = Run("/x;rm%20-rf%20~.sh");
  // Without this check, an empty name would pass the searches below.
  ASSERT_FALSE(state->Path.empty());
  const std::string name = std::filesystem::path(state->Path).filename().string();
  EXPECT_EQ(name.find("rm"), std::string::npos);
  EXPECT_EQ(name.find(';'), std::string::npos);
  EXPECT_EQ(name.find('~'), std::string::npos);
  for (const StartCall& call : calls_) {
    for (const std::string& argument : call.Arguments) EXPECT_EQ(argument.find("rm -rf"), std::string::npos);
  }
}

}  // namespace
}  // namespace appweave::ui
