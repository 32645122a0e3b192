// Journeys of the avatar set-up studio as a user works it. From the studio page: the avatar
// browser's "Set up in the studio" opens it, a drag on the Weights tab's Index row is applied and
// the page is back under the pointer; the studio opened again shows the edit, the workspace on
// disk holds it, and so does a studio started anew; an edit cancelled and discarded is gone, one
// kept through "Keep editing" and applied stays. From the take editor's "Open in studio": the
// same Apply keeps the weight, and the Shape tab's range graph draws. Pointer and keys only; outcomes from the window's pixels and the workspace on
// disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/journeys/JourneyHarness.h"

namespace appweave::journeys {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A row's picture is the same as another's when under this share of its pixels differ, and it
// has changed when over the other share (a slider's knob and fill are a few per cent of a row).
constexpr double kSameRow = 0.01;
constexpr double kChangedRow = 0.01;

// The stored set-up of the workspace's avatar: the text of its "definition" (empty: none).
std::string StoredSetUp(const fs::path& workspace) {
  const std::string index = ReadText(workspace / "workspace.json");
  const std::string key = "\"definition\":";
  const std::size_t at = index.find(key);
  if (at == std::string::npos) return {};
  const std::size_t open = index.find('"', at + key.size());
  if (open == std::string::npos) return {};
  std::size_t close = open + 1;
  while (close < index.size() && !(index[close] == '"' && index[close - 1] != '\\')) ++close;
  return index.substr(open + 1, close - open - 1);
}

// The Index row's value as the Weights tab shows it, from the stored set-up: the row shows the
// first finger's curl weight negated. NaN when the set-up holds none.
double StoredIndexRow(const fs::path& workspace) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  const std::string setUp = StoredSetUp(workspace);
  const std::size_t key = setUp.find("curlA");
  if (key == std::string::npos) return none;
  const std::size_t list = setUp.find('[', key);
  if (list == std::string::npos) return none;
  return 0.0 - std::strtod(setUp.c_str() + list + 1, nullptr);
}

// Waits until the stored Index row is no longer was (the page saves after an apply).
double StoredIndexRowOnceChangedFrom(const fs::path& workspace, double was) {
  const auto same = [was](double now) { return (std::isnan(was) && std::isnan(now)) || now == was; };
  double now = StoredIndexRow(workspace);
  for (int i = 0; i < 50 && same(now); ++i) {
    std::this_thread::sleep_for(100ms);
    now = StoredIndexRow(workspace);
  }
  return now;
}

class SetUpStudioJourneyTest : public Journey {
 protected:
  // The Index row's value field (right of its slider, at the row's right end), which shows the
  // row's value as text. The slider's knob is left out: it stays lit after a drag.
  static Box RowBox(Point index) { return {index.x + 92, index.y - 9, 58, 18}; }
  // A picture of the Index row with the pointer away from it (a knob under the pointer is
  // lit): above the rows, over the tab's empty part.
  XwdImage RowShot(Point index, const std::string& shot) {
    MoveTo({index.x, index.y - 300});
    std::this_thread::sleep_for(500ms);
    return Shot(shot);
  }
  // The Weights tab (its header located before), its Index row located, a still picture of it.
  XwdImage WeightsShown(Point tab, Point& index, const std::string& shot) {
    Click(tab);
    index = Locate("weights-index");
    return RowShot(index, shot);
  }
};

// Browser -> the avatar -> its set-up -> Weights: a drag on the Index row -> Apply. The studio
// page is back (the picture is the page's again and its button opens the studio once more), the
// reopened studio shows the dragged row as it was applied, the workspace holds the weight. An
// edit then cancelled and discarded is gone on reopening; one kept through "Keep editing" and
// applied is stored; a studio started anew opens with it.
TEST_F(SetUpStudioJourneyTest, WeightsAppliedFromTheAvatarBrowserStayAndDiscardedOnesGo) {
  StartDisplay(1920, 1080);
  StartTrackingService({"--performer"});
  const fs::path avatar = Humanoid() / "humanoid.fbx";
  Prepare(R"({"add_avatar": {"path": ")" + avatar.string() + R"(", "timeout": 60}})");
  if (HasFatalFailure()) return;
  ASSERT_EQ(StoredSetUp(workspaceDir()), "");
  StartStudio({"--scene", "studio"},
              {// Open, drag, apply.
               "setup-avatar-button", "studio-tab-4", "weights-index", "studio-apply",
               // The page is back: its button is reachable again; reopen, drag, cancel, discard.
               "setup-avatar-button", "studio-tab-4", "weights-index", "studio-cancel", "studio-dialog-first",
               // Reopen, drag, cancel, keep editing, apply.
               "setup-avatar-button", "studio-tab-4", "weights-index", "studio-cancel", "studio-dialog-second",
               "studio-apply", "setup-avatar-button"});
  ASSERT_NE(window(), 0u);
  const Point setUp = Locate("setup-avatar-button");
  std::this_thread::sleep_for(1s);
  const XwdImage page = Shot("studio-page");
  const Box whole{0, 0, page.width, page.height};

  // Open, drag the Index row to the right, apply.
  Click(setUp);
  const Point weightsTab = Locate("studio-tab-4");
  ASSERT_TRUE(WaitForLog("studio: open, the body list shows", 60s)) << StudioLog();
  Point index;
  const XwdImage before = WeightsShown(weightsTab, index, "weights-before");
  const Box row = RowBox(index);
  Drag(index, {index.x + 60, index.y});
  const XwdImage dragged = RowShot(index, "weights-index-dragged");
  ASSERT_GT(ChangedShare(before, dragged, row), kChangedRow) << "the drag did not move the Index row";
  Click(Locate("studio-apply"));
  const double applied = StoredIndexRowOnceChangedFrom(workspaceDir(), std::numeric_limits<double>::quiet_NaN());
  EXPECT_GT(applied, 0.0) << StoredSetUp(workspaceDir()).substr(0, 400);
  EXPECT_LE(applied, 1.0);
  // The page is what shows again, and its button is where a click reaches it.
  const Point setUpAgain = Locate("setup-avatar-button");
  std::this_thread::sleep_for(1s);
  const XwdImage back = Shot("studio-page-after-apply");
  EXPECT_LT(ChangedShare(page, back, whole), 0.2) << "the studio's picture stayed on screen";

  // Reopened: the Index row stands where the drag left it. Dragged further, cancelled and
  // discarded: the workspace keeps the applied weight.
  Click(setUpAgain);
  ASSERT_TRUE(WaitForLogCount("studio: open, the body list shows", 2, 60s)) << StudioLog();
  const XwdImage reopened = WeightsShown(Locate("studio-tab-4"), index, "weights-reopened");
  EXPECT_LT(ChangedShare(dragged, reopened, row), kSameRow) << "the reopened studio lost the applied weight";
  EXPECT_GT(ChangedShare(before, reopened, row), kChangedRow);
  Drag(index, {index.x + 90, index.y});
  const XwdImage further = RowShot(index, "weights-dragged-further");
  EXPECT_GT(ChangedShare(reopened, further, row), kChangedRow);
  Click(Locate("studio-cancel"));
  ASSERT_TRUE(WaitForLog("studio: asking \"Discard your changes?\"", 20s)) << StudioLog();
  const Point discard = Locate("studio-dialog-first");
  Shot("discard-asked");
  Click(discard);
  const Point setUpThird = Locate("setup-avatar-button");
  std::this_thread::sleep_for(1s);
  const XwdImage afterDiscard = Shot("studio-page-after-discard");
  EXPECT_LT(ChangedShare(page, afterDiscard, whole), 0.2) << "the studio's picture stayed on screen";
  EXPECT_EQ(StoredIndexRow(workspaceDir()), applied);

  // Reopened: the discarded drag is gone. Dragged further, cancelled, kept editing, applied: the
  // workspace holds the larger weight.
  Click(setUpThird);
  ASSERT_TRUE(WaitForLogCount("studio: open, the body list shows", 3, 60s)) << StudioLog();
  const XwdImage third = WeightsShown(Locate("studio-tab-4"), index, "weights-after-discard");
  EXPECT_LT(ChangedShare(dragged, third, row), kSameRow) << "the discarded drag was kept";
  Drag(index, {index.x + 90, index.y});
  const XwdImage kept = RowShot(index, "weights-dragged-to-keep");
  Click(Locate("studio-cancel"));
  ASSERT_TRUE(WaitForLogCount("studio: asking \"Discard your changes?\"", 2, 20s)) << StudioLog();
  Click(Locate("studio-dialog-second"));
  const XwdImage stillOpen = RowShot(index, "kept-editing");
  EXPECT_LT(ChangedShare(kept, stillOpen, row), kSameRow) << "Keep editing lost the drag";
  Click(Locate("studio-apply"));
  const double keptWeight = StoredIndexRowOnceChangedFrom(workspaceDir(), applied);
  EXPECT_GT(keptWeight, applied);
  EXPECT_LE(keptWeight, 1.0);
  Locate("setup-avatar-button");
  std::this_thread::sleep_for(1s);
  Shot("studio-page-after-keep-and-apply");
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();

  // A studio started anew opens the avatar with the last applied weight.
  StartStudio({"--scene", "studio"}, {"setup-avatar-button", "studio-tab-4", "weights-index"});
  ASSERT_NE(window(), 0u);
  Click(Locate("setup-avatar-button"));
  ASSERT_TRUE(WaitForLog("studio: open, the body list shows", 60s)) << StudioLog();
  const XwdImage restarted = WeightsShown(Locate("studio-tab-4"), index, "weights-after-restart");
  EXPECT_LT(ChangedShare(kept, restarted, row), kSameRow) << "the restarted studio lost the applied weight";
  EXPECT_EQ(StoredIndexRow(workspaceDir()), keptWeight);
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();
}

// The range graph's mode colour (0xDBFF00: its level line, that line's handles and label), also
// where a thin line's edge blends it with the page.
bool IsModeColour(std::uint32_t pixel) {
  const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
            b = static_cast<int>(pixel & 0xFF);
  return std::abs(r - 0xDB) < 40 && g > 180 && b < 40;
}

// Library -> a take -> "Open in studio" -> Weights: a drag on the Index row, then the Shape tab:
// its range graph draws the mode's level line and handles. Apply: the take editor is back, the
// workspace holds the weight, and the studio opened again shows it.
TEST_F(SetUpStudioJourneyTest, TheTakeEditorsStudioKeepsAWeightAndDrawsItsRangeGraph) {
  StartDisplay(1920, 1080);
  StartTrackingService({"--performer", "--calibration-phase", "0.5"});
  const fs::path avatar = Humanoid() / "humanoid.fbx";
  Prepare(std::string(kCalibrate) + R"(, {"add_avatar": {"path": ")" + avatar.string() + R"(", "timeout": 60}},
          {"wait_mode": 1, "timeout": 30}, {"take_name": "walk"}, {"request": "record"}, {"wait_mode": 4, "timeout": 20},
          {"wait_seconds": 2}, {"request": "stop_recording"}, {"wait_seconds": 4})");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fs::is_directory(workspaceDir() / "takes" / "walk"));
  ASSERT_TRUE(std::isnan(StoredIndexRow(workspaceDir())));
  StartStudio({"--scene", "review"},
              {"take-count-label", "take-studio-button", "studio-tab-4", "weights-index", "studio-tab-2",
               "studio-apply", "take-studio-button", "studio-tab-4",
               "weights-index", "studio-cancel", "take-studio-button"});
  ASSERT_NE(window(), 0u);
  const Point count = Locate("take-count-label");
  DoubleClick({count.x, count.y + 24});
  ASSERT_TRUE(WaitForLog("walk</color> loaded.", 60s)) << StudioLog();
  const Point open = Locate("take-studio-button");
  std::this_thread::sleep_for(1s);
  const XwdImage editor = Shot("take-editor");
  const Box whole{0, 0, editor.width, editor.height};
  Click(open);
  const Point weightsTab = Locate("studio-tab-4");
  ASSERT_TRUE(WaitForLog("studio: open, the body list shows", 60s)) << StudioLog();
  Point index;
  const XwdImage before = WeightsShown(weightsTab, index, "weights-before");
  const Box row = RowBox(index);
  Drag(index, {index.x + 60, index.y});
  const XwdImage dragged = RowShot(index, "weights-index-dragged");
  ASSERT_GT(ChangedShare(before, dragged, row), kChangedRow) << "the drag did not move the Index row";

  // The Shape tab: its range graph draws the mode's level line and handles in the mode's colour
  // at the top of the tab's column (the window's right 320 px), under the tab headers.
  const Point shapeTab = Locate("studio-tab-2");
  Click(shapeTab);
  MoveTo({shapeTab.x, shapeTab.y + 700});
  std::this_thread::sleep_for(1s);
  const XwdImage shape = Shot("shape-tab");
  const Box graph{shape.width - 316, shapeTab.y + 20, 312, 300};
  long modePixels = 0;
  for (int y = graph.y; y < graph.y + graph.height; ++y) {
    for (int x = graph.x; x < graph.x + graph.width; ++x) {
      if (IsModeColour(shape.pixels[static_cast<std::size_t>(y * shape.width + x)])) ++modePixels;
    }
  }
  // Two lines of some 60 px at 1.5 px, four discs of 4.5 px radius and two labels: well over 100.
  EXPECT_GT(modePixels, 100) << "the range graph draws nothing in the mode's colour";
  // In the front view (the left half), the mode's right handle: the rightmost pixel of that
  // colour (the labels stand left of the graph) is the edge of its disc, of 4.5 px radius, so
  // the colour reaches at least 5 px further left on that row.
  const Box front{graph.x, graph.y, graph.width / 2, graph.height};
  int edgeX = -1, edgeY = -1;
  for (int x = front.x + front.width - 1; x >= front.x && edgeX < 0; --x) {
    for (int y = front.y; y < front.y + front.height; ++y) {
      if (IsModeColour(shape.pixels[static_cast<std::size_t>(y * shape.width + x)])) {
        edgeX = x;
        edgeY = y + 2;
        break;
      }
    }
  }
  ASSERT_GE(edgeX, 0) << "the range graph has no handle in the mode's colour";
  int run = 0;
  while (run < 12 && IsModeColour(shape.pixels[static_cast<std::size_t>(edgeY * shape.width + edgeX - run)])) ++run;
  EXPECT_GE(run, 5) << "no disc at the right end of the mode's line (" << edgeX << ", " << edgeY << ")";

  // The front view's mode handle under the pointer, then dragged: it lights up and follows the
  // pointer 20 px to the left while the button is held.
  const auto rightmostModeColumn = [](const XwdImage& image, Box box, int* rowOut = nullptr) {
    for (int x = box.x + box.width - 1; x >= box.x; --x) {
      for (int y = box.y; y < box.y + box.height; ++y) {
        if (!IsModeColour(image.pixels[static_cast<std::size_t>(y * image.width + x)])) continue;
        if (rowOut != nullptr) *rowOut = y + 2;
        return x;
      }
    }
    return -1;
  };
  constexpr int kDragPx = 20;
  constexpr int kTolPx = 2;
  const auto dragHeld = [&](Point from, const std::string& shot) {
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    std::this_thread::sleep_for(100ms);
    for (int step = 1; step <= 5; ++step) {
      Xdotool({"mousemove", "--window", std::to_string(window()), std::to_string(from.x - kDragPx * step / 5),
               std::to_string(from.y)});
      std::this_thread::sleep_for(60ms);
    }
    std::this_thread::sleep_for(500ms);
    Shot(shot);
  };
  const Point handle{edgeX - 4, edgeY};
  MoveTo(handle);
  std::this_thread::sleep_for(500ms);
  const XwdImage hovered = Shot("shape-front-handle-hovered");
  EXPECT_GT(ChangedShare(shape, hovered, Box{handle.x - 20, handle.y - 20, 40, 40}), 0.0)
      << "the handle under the pointer did not light up";
  dragHeld(handle, "shape-front-handle-dragged");
  if (HasFatalFailure()) return;
  const XwdImage frontHeld = Grab();
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  // The disc's right edge moves with the pointer (its centre kept where the grab took it).
  EXPECT_NEAR(rightmostModeColumn(frontHeld, front), edgeX - kDragPx, kTolPx) << "the handle did not follow the drag";
  MoveTo({shapeTab.x, shapeTab.y + 700});
  std::this_thread::sleep_for(1s);
  const XwdImage released = Shot("shape-front-handle-released");

  // The joint view (the upper view, right of the bone list) shows the body from the front; a grab
  // in the graph's side view turns it to the side.
  const Box side{graph.x + graph.width / 2, graph.y, graph.width / 2, graph.height};
  int sideY = -1;
  const int sideX = rightmostModeColumn(released, side, &sideY);
  ASSERT_GE(sideX, 0) << "the side view has no handle in the mode's colour";
  const Point sideHandle{sideX - 4, sideY};
  MoveTo(sideHandle);
  std::this_thread::sleep_for(300ms);
  dragHeld(sideHandle, "shape-side-handle-dragged");
  if (HasFatalFailure()) return;
  const XwdImage sideHeld = Grab();
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  EXPECT_NEAR(rightmostModeColumn(sideHeld, side), sideX - kDragPx, kTolPx) << "the side handle did not follow the drag";
  // The body in the joint view: from the front its arms stretch out across the box, from the
  // side they are gone behind it.
  const Box jointView{780, 60, 360, 380};
  EXPECT_GT(ChangedShare(released, sideHeld, jointView), kChangedRow) << "the grab did not turn the joint view";
  MoveTo({shapeTab.x, shapeTab.y + 700});
  std::this_thread::sleep_for(500ms);

  // Apply: the take editor is back, the workspace holds the weight.
  Click(Locate("studio-apply"));
  const double applied = StoredIndexRowOnceChangedFrom(workspaceDir(), std::numeric_limits<double>::quiet_NaN());
  EXPECT_GT(applied, 0.0) << StoredSetUp(workspaceDir()).substr(0, 400);
  EXPECT_LE(applied, 1.0);
  const Point openAgain = Locate("take-studio-button");
  std::this_thread::sleep_for(1s);
  const XwdImage back = Shot("take-editor-after-apply");
  EXPECT_LT(ChangedShare(editor, back, whole), 0.2) << "the studio's picture stayed on screen";

  // Opened again: the Index row stands where the drag left it.
  Click(openAgain);
  ASSERT_TRUE(WaitForLogCount("studio: open, the body list shows", 2, 60s)) << StudioLog();
  const XwdImage reopened = WeightsShown(Locate("studio-tab-4"), index, "weights-reopened");
  EXPECT_LT(ChangedShare(dragged, reopened, row), kSameRow) << "the reopened studio lost the applied weight";
  Click(Locate("studio-cancel"));
  Locate("take-studio-button");
  Shot("take-editor-after-cancel");
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();
}

}  // namespace
}  // namespace appweave::journeys
