// Journeys of the file dialogs: "Import avatars" on the studio page opens the desktop's dialog
// (zenity), a person types the path of a model into it, and the avatar joins the workspace; the
// studio keeps drawing while the dialog is open. Without a dialog program the studio says so on
// its screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>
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

// The centre of the pixels of the box within tolerance of colour (0xRRGGBB), and how many there
// are (0: none, the centre is then the box's corner).
std::pair<Point, long> CentreOfColour(const XwdImage& image, Box box, std::uint32_t colour, int tolerance) {
  long n = 0, sx = 0, sy = 0;
  const auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  for (int y = std::max(0, box.y); y < std::min(image.height, box.y + box.height); ++y) {
    for (int x = std::max(0, box.x); x < std::min(image.width, box.x + box.width); ++x) {
      const std::uint32_t p = image.pixels[static_cast<std::size_t>(y * image.width + x)];
      if (std::abs(channel(p, 16) - channel(colour, 16)) <= tolerance &&
          std::abs(channel(p, 8) - channel(colour, 8)) <= tolerance &&
          std::abs(channel(p, 0) - channel(colour, 0)) <= tolerance) {
        ++n;
        sx += x;
        sy += y;
      }
    }
  }
  if (n == 0) return {Point{box.x, box.y}, 0};
  return {Point{static_cast<int>(sx / n), static_cast<int>(sy / n)}, n};
}

// Two files chosen in the dialog, one a model and one broken: the good one joins the workspace,
// the broken one is named in the message area, and the page asks whether to try again. Try again
// opens the dialog anew; the broken file alone is refused with its own question, whose Close ends
// it without another dialog.
TEST_F(FileDialogJourney, ARefusedImportOffersTryAgainAndTryAgainOpensTheDialogAnew) {
  if (test_support::FindOnPath("zenity").empty()) GTEST_SKIP() << "zenity is not installed (scripts/install-deps installs it)";
  StartDisplay();
  const fs::path model = MakeHumanoid();
  const fs::path pick = dir() / "pick";
  fs::create_directories(pick);
  fs::copy_file(model, pick / "good.fbx");
  std::ofstream(pick / "broken.fbx") << "Kaydara FBX Binary  not a model at all";
  StartTrackingService();
  studioEnvironment()["GSETTINGS_BACKEND"] = "memory";
  studioEnvironment()["NO_AT_BRIDGE"] = "1";
  // The dialog's buttons are located once it first shows; the second question is found by the
  // accent colour of its Try again button.
  StartStudio({"--scene", "studio"}, {"library-tab-avatars", "import-avatar-button", "OK", "dialog-button-second"});
  Click(Locate("library-tab-avatars"));
  Click(Locate("import-avatar-button"));

  // Both files of the folder: the dialog's location field opens the folder, Ctrl+A picks all.
  const unsigned long first = test_support::FindWindow(display(), "Import avatars", 30s);
  ASSERT_NE(first, 0u) << "no dialog window opened:\n" << StudioLog();
  ASSERT_TRUE(Xdotool({"windowmove", std::to_string(first), "1000", "300"}));
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", std::to_string(first)}));
  std::this_thread::sleep_for(300ms);
  Key("ctrl+l");
  Type(pick.string() + "/");
  Key("Return");
  std::this_thread::sleep_for(1s);
  Shot("folder-open");
  Key("ctrl+a");
  std::this_thread::sleep_for(300ms);
  Shot("both-picked");
  Key("Return");

  EXPECT_TRUE(WaitForAvatarOnDisk(pick / "good.fbx", 60s)) << WorkspaceText() << "\n" << StudioLog();
  // The message area names the broken file; the batch's question follows once both are through.
  ASSERT_TRUE(WaitForLogCount("Could not import", 1, 60s)) << StudioLog();
  EXPECT_NE(StudioLog().find("broken.fbx"), std::string::npos) << StudioLog();
  ASSERT_TRUE(WaitForLog("1 of 2 files could not be imported", 60s)) << StudioLog();
  const Point retry = Locate("OK");
  const Point close = Locate("dialog-button-second");
  std::this_thread::sleep_for(1s);
  const XwdImage asked = Shot("batch-refused-asks");
  // The button's face above its caption (the caption itself is white).
  const std::uint32_t accent = asked.pixels[static_cast<std::size_t>((retry.y - 9) * asked.width + retry.x)] & 0xFFFFFF;
  // The dialog stands in the middle of the window, over a dimmed page.
  const Box middle{asked.width / 4, asked.height / 4, asked.width / 2, asked.height / 2};
  const auto [accentCentre, accentPixels] = CentreOfColour(asked, middle, accent, 6);
  ASSERT_GT(accentPixels, 500) << "no Try again button in the middle of the window";
  EXPECT_NEAR(accentCentre.x, retry.x, 6);
  EXPECT_NEAR(accentCentre.y, retry.y, 6);
  Click(retry);

  // Try again: the dialog anew; this time the broken file alone.
  const unsigned long second = test_support::FindWindow(display(), "Import avatars", 30s);
  ASSERT_NE(second, 0u) << "Try again opened no dialog:\n" << StudioLog();
  ASSERT_TRUE(Xdotool({"windowmove", std::to_string(second), "1000", "300"}));
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", std::to_string(second)}));
  std::this_thread::sleep_for(300ms);
  Key("ctrl+l");
  Type((pick / "broken.fbx").string());
  Key("Return");
  ASSERT_TRUE(WaitForLogCount("Could not import", 2, 60s)) << StudioLog();
  std::this_thread::sleep_for(1500ms);
  const XwdImage again = Shot("one-refused-asks");
  const auto [againCentre, againPixels] = CentreOfColour(again, middle, accent, 6);
  ASSERT_GT(againPixels, 500) << "the refused file's question shows no Try again";
  // Close stands right of Try again, level with it, as in the first question.
  Click({againCentre.x + (close.x - retry.x), againCentre.y + (close.y - retry.y)});
  std::this_thread::sleep_for(1s);
  const XwdImage closed = Shot("closed");
  EXPECT_LT(CentreOfColour(closed, middle, accent, 6).second, 50) << "the question stayed";
  // Close opens no dialog; the workspace keeps the one good avatar.
  EXPECT_EQ(test_support::FindWindow(display(), "Import avatars", 3s), 0u);
  EXPECT_EQ(WorkspaceText().find("broken"), std::string::npos) << WorkspaceText();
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
