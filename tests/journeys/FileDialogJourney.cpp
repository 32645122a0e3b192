// Journeys of the file dialogs: "Import avatars" on the studio page opens the desktop's dialog
// (zenity), a person types the path of a model into it, and the avatar joins the workspace; the
// studio keeps drawing while the dialog is open. Without a dialog program the studio says so on
// its screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/journeys/JourneyHarness.h"

namespace appweave::journeys {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A box of the tab strip (window pixels at 1920x1080): a click on a tab while the dialog is open
// changes at least this share of it (the radio marks move); a studio stopped by its dialog
// changes none.
constexpr Box kTabs{40, 80, 300, 35};
constexpr double kRedrawnShare = 0.01;
// A box of the 3D view that the dialog covers where it opens (at the window's corner) and leaves
// when moved aside: once repainted nearly all of it has the view's colour; a studio stopped by its
// dialog leaves the dialog's pixels there.
constexpr Box kUnderTheDialog{400, 200, 500, 500};
constexpr double kRepaintedShare = 0.9;
// The message area's popup at the 3D view's lower right corner (window pixels at 1920x1080): its
// text and panel change at least this share of the box.
constexpr Box kMessagePopup{1270, 785, 355, 80};
constexpr double kMessageShare = 0.1;

class FileDialogJourney : public Journey {
 protected:
  // A generated humanoid's FBX file in the test's folder.
  fs::path MakeHumanoid() {
    const fs::path out = dir() / "models";
    ChildProcess generator(HUMANOID_GENERATOR_EXE, {"--out", out.string()}, dir() / "humanoid.log",
                           {{"DISPLAY", ""}});
    EXPECT_EQ(generator.Wait(60s), 0) << generator.Log();
    const fs::path model = out / "humanoid.fbx";
    EXPECT_TRUE(fs::exists(model));
    return model;
  }

  // The workspace file as it is on disk now ("" before it is written).
  std::string WorkspaceText() const {
    std::ifstream in(workspaceDir() / "workspace.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Waits until the workspace on disk names an avatar file at model.
  bool WaitForAvatarOnDisk(const fs::path& model, std::chrono::seconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (WorkspaceText().find(model.stem().string()) != std::string::npos) return true;
      std::this_thread::sleep_for(200ms);
    }
    return false;
  }

  // The studio on its studio page, the avatars tab and the import button located.
  void OpenStudioPage() {
    StartTrackingService();
    // GTK in the dialog keeps its settings in memory: the test's HOME has no desktop session.
    studioEnvironment()["GSETTINGS_BACKEND"] = "memory";
    studioEnvironment()["NO_AT_BRIDGE"] = "1";
    StartStudio({"--scene", "studio"}, {"library-tab-avatars", "import-avatar-button"});
    tabs_ = Locate("library-tab-avatars");
    Click(tabs_);
    import_ = Locate("import-avatar-button");
  }

  Point tabs_;
  Point import_;
};

TEST_F(FileDialogJourney, ImportAvatarsWithZenityAnsweringAPath) {
  if (test_support::FindOnPath("zenity").empty()) GTEST_SKIP() << "zenity is not installed (scripts/install-deps installs it)";
  StartDisplay();
  const fs::path model = MakeHumanoid();
  OpenStudioPage();
  const std::string before = WorkspaceText();
  ASSERT_EQ(before.find(model.stem().string()), std::string::npos) << before;

  Click(import_);
  std::string title;
  const unsigned long dialog = test_support::FindWindow(display(), "Import avatars", 30s, &title);
  ASSERT_NE(dialog, 0u) << "no dialog window opened:\n" << StudioLog();

  // The dialog opens over the studio (there is no window manager): a person moves it aside.
  ASSERT_TRUE(Xdotool({"windowmove", std::to_string(dialog), "1000", "300"}));
  // While the dialog is open the studio goes on: its busy indicator turns from one grab to the
  // next, and the button under the pointer answers the hover.
  std::this_thread::sleep_for(1s);
  const XwdImage open = Shot("dialog-moved-aside");
  // Where the dialog lay, the studio has drawn its page again: the 3D view's colour, as in a
  // corner of the view the dialog never covered.
  const std::uint32_t viewColour = open.pixels[static_cast<std::size_t>(150 * open.width + 1500)];
  EXPECT_GT(ShareOfColour(open, kUnderTheDialog, viewColour), kRepaintedShare);
  // And it answers a click: the descriptions tab, left of the avatars tab, takes the selection.
  Click({tabs_.x - 150, tabs_.y});
  std::this_thread::sleep_for(500ms);
  const XwdImage clicked = Shot("descriptions-clicked-while-open");
  EXPECT_GT(ChangedShare(open, clicked, kTabs), kRedrawnShare);
  Click(tabs_);

  // A person types the model's path into the dialog: Ctrl+L opens its location field.
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", std::to_string(dialog)}));
  std::this_thread::sleep_for(300ms);
  Key("ctrl+l");
  Type(model.string());
  Key("Return");

  EXPECT_TRUE(WaitForAvatarOnDisk(model, 60s)) << WorkspaceText() << "\n" << StudioLog();
  std::this_thread::sleep_for(1s);
  Shot("imported");
}

TEST_F(FileDialogJourney, WithoutADialogProgramTheStudioSaysSoOnScreen) {
  StartDisplay();
  // A PATH that holds no dialog program (the studio finds what else it runs by its own paths).
  const fs::path bin = dir() / "bin";
  fs::create_directories(bin);
  studioEnvironment()["PATH"] = bin.string();
  OpenStudioPage();
  const XwdImage before = Grab();
  Click(import_);
  // The message the user reads, posted to the page's message area (the studio logs its posts).
  EXPECT_TRUE(WaitForLog("No file dialog can open: the dialog program \"zenity\" cannot be started", 20s))
      << StudioLog();
  std::this_thread::sleep_for(500ms);
  const XwdImage shown = Shot("no-dialog-program");
  // The message shows at the view's lower right corner (the message area's popup).
  EXPECT_GT(ChangedShare(before, shown, kMessagePopup), kMessageShare);
}

}  // namespace
}  // namespace appweave::journeys
