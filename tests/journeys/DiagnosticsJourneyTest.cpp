// Journeys of the diagnostics panel, opened as a user finds it: the studio page's About menu, its
// version label, and the panel's "Upload diagnostics". The archive of the tracking service's
// newest files is written for the owner's eyes only (mode 0600) into the temporary folder, holds
// the service's files, and the studio says how the upload went. Pointer and keys only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/journeys/JourneyHarness.h"

namespace appweave::journeys {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The archive the studio writes: studio-service-diagnostics-<id>.zip in its temporary folder.
fs::path FindArchive(const fs::path& folder) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("studio-service-diagnostics-") && name.ends_with(".zip")) return entry.path();
  }
  return {};
}

class DiagnosticsJourneyTest : public Journey {};

TEST_F(DiagnosticsJourneyTest, TheStudioPagesMenuOpensDiagnosticsWhoseArchiveOnlyItsOwnerReads) {
  StartDisplay(1920, 1080);
  StartTrackingService({});
  StartWebAccount();
  StartStudio({"--scene", "studio"}, {"menu-about", "version-label", "diagnostics__upload-diagnostics"});
  ASSERT_NE(window(), 0u);
  const fs::path temporary = dir() / "tmp";
  ASSERT_TRUE(FindArchive(temporary).empty());

  Click(Locate("menu-about"));
  const Point version = Locate("version-label");
  std::this_thread::sleep_for(300ms);
  Shot("about-menu");
  Click(version);
  const Point upload = Locate("diagnostics__upload-diagnostics");
  std::this_thread::sleep_for(500ms);
  Shot("diagnostics-open");
  Click(upload);
  // The studio says how the upload went once the archive is made (not signed in: it fails).
  ASSERT_TRUE(WaitForLog("Diagnostics upload", 60s)) << StudioLog();
  std::this_thread::sleep_for(500ms);
  Shot("diagnostics-uploaded");

  const fs::path archive = FindArchive(temporary);
  ASSERT_FALSE(archive.empty()) << "no archive in " << temporary << "\n" << StudioLog();
  struct stat info{};
  ASSERT_EQ(::stat(archive.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u) << archive;
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // A zip archive holding the service's log files (their names are stored in the clear).
  std::ifstream in(archive, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_NE(bytes.find("service-"), std::string::npos);
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();
}

}  // namespace
}  // namespace appweave::journeys
