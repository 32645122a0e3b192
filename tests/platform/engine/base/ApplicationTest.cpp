/*
 * Exercises the process-wide state behind Application: its folders, its names, the URL opener and
 * quitting. The folder tests change environment variables and then look at the disk, because
 * asking for a cache path also creates or narrows the folder. Names, opener and quit state outlast
 * a test, so the tests that change them put them back at their end.
 */
#include "platform/engine/base/Application.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/engine/base/LogCapture.h"
#include "tests/platform/engine/base/TempFolder.h"

namespace engine {
namespace {

// Follows links and keeps the nine permission bits only. When stat fails, the expectation is
// recorded and the zeroed struct yields 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(ApplicationTest, FoldersFollowTheirVariablesAndTheCacheIsPrivate) {
  test_support::TempFolder folder;
  EXPECT_EQ(static_cast<int>(Application::platform()), 13);
  EXPECT_EQ(Application::persistentDataPath(), folder.path() + "/data");
  EXPECT_EQ(Application::temporaryCachePath(), folder.path() + "/cache");
  EXPECT_EQ(ModeOf(folder.path() + "/cache"), 0700u);
  EXPECT_EQ(ModeOf(folder.path() + "/data"), 0700u);

  // An existing cache folder open to others is narrowed before use.
  ::setenv("STUDIO_TEMPORARY_CACHE_PATH", (folder.path() + "/shared/").c_str(), 1);
  ::mkdir((folder.path() + "/shared").c_str(), 0777);
  ::chmod((folder.path() + "/shared").c_str(), 0777);
  // The path is worked out anew after the variable changes, and its trailing slash is gone.
  EXPECT_EQ(Application::temporaryCachePath(), folder.path() + "/shared");
  EXPECT_EQ(ModeOf(folder.path() + "/shared"), 0700u);
}

// Unlike ModeOf, this looks at a link itself and keeps the sticky bit: a folder of mode 01777
// reads as 01777 here but as 0777 there.
mode_t FullModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Folders whose exact mode matters get a chmod after mkdir, because the umask cuts the mode given
// to mkdir.
TEST(ApplicationTest, ACacheFolderThatCannotBePrivateIsLeftAloneAndAPrivateOneUsedInstead) {
  test_support::TempFolder folder;
  // The private folder's name carries the effective user id, for example Studio-1000 for user
  // 1000, so users sharing a parent folder do not collide.
  const std::string own = "Studio-" + std::to_string(::geteuid());
  LogCapture log;

  // A shared sticky folder (what /tmp is): never narrowed, a private folder inside is used.
  const std::string shared = folder.path() + "/shared";
  ::mkdir(shared.c_str(), 0700);
  ::chmod(shared.c_str(), 01777);
  ::setenv("STUDIO_TEMPORARY_CACHE_PATH", shared.c_str(), 1);
  EXPECT_EQ(Application::temporaryCachePath(), shared + "/" + own);
  EXPECT_EQ(FullModeOf(shared), 01777u) << "the shared folder keeps its mode";
  EXPECT_EQ(FullModeOf(shared + "/" + own), 0700u);
  EXPECT_EQ(Application::temporaryCachePath(), shared + "/" + own) << "stable between calls";

  // A link to a folder is not followed as the private folder itself.
  const std::string target = folder.path() + "/target";
  const std::string link = folder.path() + "/link";
  ::mkdir(target.c_str(), 0700);
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ::setenv("STUDIO_TEMPORARY_CACHE_PATH", link.c_str(), 1);
  EXPECT_EQ(Application::temporaryCachePath(), link + "/" + own);
  // The returned path goes through the link, so the private folder really lies in the link's
  // target.
  EXPECT_EQ(FullModeOf(target + "/" + own), 0700u);

  // Handing folders to another user needs root.
  if (::geteuid() == 0) {
    // The ASSERT inside returns from this lambda only, so the test goes on after a failure here.
    const auto expectPrivateAndOurs = [](const std::string& path) {
      struct stat st {};
      ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << path;
      EXPECT_EQ(st.st_uid, ::geteuid()) << path;
      EXPECT_EQ(st.st_mode & 07777, 0700u) << path;
    };
    // The usual name inside a shared folder already taken by someone else: a fresh folder.
    const std::string squatted = folder.path() + "/squatted";
    ::mkdir(squatted.c_str(), 0700);
    ::chmod(squatted.c_str(), 01777);
    ::mkdir((squatted + "/" + own).c_str(), 0777);
    // The owner only has to differ from root, which this branch runs as.
    ASSERT_EQ(::chown((squatted + "/" + own).c_str(), 65534, 65534), 0);
    ::setenv("STUDIO_TEMPORARY_CACHE_PATH", squatted.c_str(), 1);
    const std::string fresh = Application::temporaryCachePath();
    // rfind from position 0 is a starts-with test. What follows the dash is left open, as the name
    // only has to be a new one.
    EXPECT_EQ(fresh.rfind(squatted + "/" + own + "-", 0), 0u) << fresh;
    expectPrivateAndOurs(fresh);
    EXPECT_EQ(Application::temporaryCachePath(), fresh) << "the same folder while it stays ours";
    // Removed and its name taken by someone else: it is not used again.
    ASSERT_EQ(::rmdir(fresh.c_str()), 0);
    ::mkdir(fresh.c_str(), 0777);
    ASSERT_EQ(::chown(fresh.c_str(), 65534, 65534), 0);
    // The folder chosen earlier is checked again on each call, so one that now has another owner
    // is given up.
    const std::string next = Application::temporaryCachePath();
    EXPECT_NE(next, fresh);
    expectPrivateAndOurs(next);

    // A folder of another user is not used at all: its owner could swap what is made in it.
    const std::string foreign = folder.path() + "/foreign";
    ::mkdir(foreign.c_str(), 0777);
    ::chmod(foreign.c_str(), 0777);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    const std::string fallback = "/tmp/" + own;
    struct stat before {};
    // The fallback lies outside the temporary folder and may be in real use, so its presence is
    // noted first and the test removes it only if it was not there before.
    const bool fallbackExisted = ::lstat(fallback.c_str(), &before) == 0;
    ::setenv("STUDIO_TEMPORARY_CACHE_PATH", foreign.c_str(), 1);
    const std::string used = Application::temporaryCachePath();
    EXPECT_NE(used.rfind(foreign, 0), 0u) << used;
    expectPrivateAndOurs(used);
    if (!fallbackExisted && used == fallback) ::rmdir(fallback.c_str());
  }
  // A lower bound, because the root-only part may log more. Without root, the shared folder and
  // the link must account for both errors.
  EXPECT_GE(log.Count(LogType::Error), 2u);
}

TEST(ApplicationTest, DefaultFoldersSitUnderTheUsersOwnFolders) {
  test_support::TempFolder folder;
  ::unsetenv("STUDIO_PERSISTENT_DATA_PATH");
  ::unsetenv("STUDIO_TEMPORARY_CACHE_PATH");
  ::setenv("XDG_DATA_HOME", (folder.path() + "/xdg-data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (folder.path() + "/xdg-cache").c_str(), 1);
  Application::SetCompanyName("Acme");
  Application::SetProductName("../Mocap");  // cannot climb out of its folder
  // The slash in the product name becomes an underscore, so "../Mocap" turns into the single
  // folder name ".._Mocap".
  EXPECT_EQ(Application::persistentDataPath(), folder.path() + "/xdg-data/Acme/.._Mocap");
  EXPECT_EQ(Application::temporaryCachePath(), folder.path() + "/xdg-cache/Acme/.._Mocap");
  EXPECT_EQ(ModeOf(folder.path() + "/xdg-cache/Acme/.._Mocap"), 0700u);
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_CACHE_HOME");
  Application::SetCompanyName("DefaultCompany");
  Application::SetProductName("Studio");
}

TEST(ApplicationTest, OpenUrlPassesOnlyWebAndFileAddressesAsOneArgument) {
  std::vector<std::string> opened;
  // Records addresses instead of launching anything, and reports success so that OpenURL's result
  // depends on its own check.
  auto previous = Application::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  struct Case {
    const char* url;
    bool accepted;
  };
  // The scheme is matched without regard to case, shell characters in an accepted address pass
  // through unchanged, and a line break rejects an address that would otherwise pass.
  const Case cases[] = {
      {"https://example.org/a?b=c&d=$(rm -rf ~)", true},
      {"HTTP://example.org", true},
      {"mailto:someone@example.org", true},
      {"file:///home/user/take.fbx", true},
      {"--help", false},
      {"javascript:alert(1)", false},
      {"/etc/passwd", false},
      {"https://example.org/\nsecond-line", false},
      {"", false},
  };
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    opened.clear();
    EXPECT_EQ(Application::OpenURL(c.url), c.accepted);
    if (c.accepted) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], c.url) << "handed over unchanged";
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
  // One error for each of the five refused addresses, and none for the four accepted.
  EXPECT_EQ(log.Count(LogType::Error), 5u);
  // The recording opener refers to a local vector, so it must be replaced before the test returns.
  Application::SetUrlOpener(previous);
}

TEST(ApplicationTest, QuitRunsCallbacksOnceAndRecordsTheExitCode) {
  test_support::TempFolder folder;
  int calls = 0;
  const int id = Application::AddQuittingCallback([&] { ++calls; });
  Application::Quit(3);
  // The first request wins: the code stays 3 and the callback does not run again.
  Application::Quit(4);
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(Application::exitCode(), 3);
  EXPECT_EQ(calls, 1);
  // The callback holds a reference to the local counter, so it must not stay registered after the
  // test.
  Application::RemoveQuittingCallback(id);
  Application::ResetQuit();
  EXPECT_FALSE(Application::quitRequested());
}

}  // namespace
}  // namespace engine
