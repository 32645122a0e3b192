// The diagrams' picture data: the shipped file holds every anchor the diagrams look for, a file
// that is not one is refused whole with a reason, and the pictures drawn from the tables have the
// tables' size with the figure where its anchors are.
#include "app/ui/studio/DiagramAnchorTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/ui/studio/DiagramLayout.h"
#include "app/ui/studio/DiagramPictures.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/render/Texture2D.h"

namespace appweave {
namespace {

// Works at three levels: the shipped file through the loader, hand-written JSON through the
// parser, and pixels of the pictures drawn from the loaded tables. The first and last tests both
// start from Shipped(), so a file that fails to load shows up in each of them. Stored sizes and
// points are compared exactly, while drawn colours and alpha get the tolerance below.
constexpr float kTolColour = 0.02f;

// A set drops duplicates, so a lookup in it shows that a name is present, not that it occurs once.
std::set<std::string> Names(const std::vector<MainStudioPanel::NamedEntry>& table) {
  std::set<std::string> names;
  for (const auto& e : table) names.insert(e.name);
  return names;
}

// A failed load is recorded with the loader's reason and the test goes on with default tables.
// ASSERT_TRUE can't be used here because it needs a function that returns void.
DiagramAnchorTables Shipped() {
  std::string error;
  auto tables = DiagramAnchorTables::Load(engine::Resources::Folder() / DiagramAnchorTables::kDataFile, error);
  EXPECT_TRUE(tables.has_value()) << error;
  return tables.value_or(DiagramAnchorTables{});
}

TEST(DiagramAnchorTablesTest, TheShippedFileHoldsEveryAnchorTheDiagramsUse) {
  const DiagramAnchorTables t = Shipped();
  EXPECT_EQ(t.bodySize.x, 400.0f);
  EXPECT_EQ(t.bodySize.y, 800.0f);
  const std::set<std::string> body = Names(t.bodyAnchors);
  for (const char* name : {DiagramLayout::kRootAnchor, DiagramLayout::kEndAnchor, "4a", "4b", "4c", "5a", "5b", "5c",
                           "1a", "1b", "1c", "2a", "2b", "2c"}) {
    EXPECT_TRUE(body.contains(name)) << name;
  }
  // A finger needs an entry in both tables, its base in handAnchors and its tip in
  // fingertipAnchors, as its line runs from one to the other.
  for (const char* finger : DiagramLayout::kFingerNames) {
    EXPECT_TRUE(Names(t.handAnchors).contains(finger)) << finger;
    EXPECT_TRUE(Names(t.fingertipAnchors).contains(finger)) << finger;
  }
  MainStudioPanel::Settings settings;
  t.ApplyTo(settings);
  EXPECT_EQ(settings.upperBodyPoint.y, 220.0f);
  EXPECT_EQ(settings.handAnchors.size(), 5u);
}

TEST(DiagramAnchorTablesTest, FilesThatAreNotAnchorTablesAreRefusedWithAReason) {
  const std::string body = R"("body": {"size": [200, 400], "upperPoint": [100, 110], "anchors": [{"name": "root", "at": [1, 2]}]})";
  const std::string hand = R"("hand": {"size": [10, 10], "handPoint": [5, 5], "anchors": [], "tips": []})";
  std::string many = R"({"body": {"size": [200, 400], "upperPoint": [1, 1], "anchors": [)";
  // Builds 65 entries, one more than the limit of 64. The comma goes before each entry but the
  // first, so the text stays valid JSON and the count is what gets it refused.
  for (int i = 0; i < 65; ++i) many += std::string(i ? "," : "") + R"({"name": "a", "at": [1, 1]})";
  many += "]}, " + hand + "}";
  // A null reason marks a text that must parse; otherwise reason is a fragment expected in the
  // error. Several texts lack later parts too: the one with size [0, 400] has no upperPoint and no
  // hand, yet the error must name body.size.
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"{" + body + ", " + hand + "}", nullptr},
      {"[]", "not a JSON object"},
      {"{" + body + "", "not a JSON object"},
      {"{" + hand + "}", "body must be an object"},
      {R"({"body": {"size": [0, 400]}})", "body.size must lie between"},
      {R"({"body": {"size": [200, 5000]}})", "body.size must lie between"},
      {R"({"body": {"size": ["a", 4]}})", "body.size must be a pair"},
      {R"({"body": {"size": [200, 400], "upperPoint": [201, 1]}})", "body.upperPoint lies outside"},
      {R"({"body": {"size": [200, 400], "upperPoint": [1, 1], "anchors": [{"name": "", "at": [1, 1]}]}})",
       "body.anchors[0].name must have 1 to 64"},
      {R"({"body": {"size": [200, 400], "upperPoint": [1, 1], "anchors": [7]}})", "body.anchors[0] must be an object"},
      {R"({"body": {"size": [200, 400], "upperPoint": [1, 1], "anchors": [{"name": "x", "at": [1, -1]}]}})",
       "body.anchors[0].at lies outside"},
      {many, "more than 64 anchors"},
      {"{" + body + R"(, "hand": {"size": [10, 10], "handPoint": [5, 5], "anchors": []}})", "hand.tips must be an array"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto tables = DiagramAnchorTables::Parse(c.text, error);
    if (c.reason == nullptr) {
      EXPECT_TRUE(tables.has_value()) << error;
    } else {
      EXPECT_FALSE(tables.has_value()) << c.text;
      // Searches for a fragment, so the message may carry more detail, such as the limits.
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
  std::string error;
  EXPECT_FALSE(DiagramAnchorTables::Load("/nonexistent/anchors.json", error).has_value());
  const auto big = std::filesystem::temp_directory_path() / "studio31-anchors-big.json";
  // One byte over the limit. The stream is a temporary, destroyed at the end of this statement, so
  // the file is flushed and closed before Load reads it.
  std::ofstream(big) << std::string(DiagramAnchorTables::kMaxFileBytes + 1, ' ');
  EXPECT_FALSE(DiagramAnchorTables::Load(big, error).has_value());
  // Spaces alone are not a JSON object either, so the message is what shows that the length caused
  // the refusal.
  EXPECT_NE(error.find("longer than 64 KiB"), std::string::npos);
  std::filesystem::remove(big);
}

TEST(DiagramAnchorTablesTest, ThePicturesAreDrawnAtTheTablesSizeAlongTheAnchors) {
  const DiagramAnchorTables t = Shipped();
  MainStudioPanel::Settings settings;
  DiagramPictures::ApplyTo(t, settings);
  // ASSERT, because the pictures are dereferenced below.
  ASSERT_TRUE(settings.bodyPicture);
  ASSERT_TRUE(settings.handPicture);
  EXPECT_EQ(settings.bodyPicture->width(), 400);
  EXPECT_EQ(settings.bodyPicture->height(), 800);
  EXPECT_EQ(settings.handPicture->width(), 200);
  // Row 0 is the picture's bottom: picture y 300 (on the trunk, between the hips and the upper
  // point) is row 499; the top-left corner is empty.
  const engine::Color trunk = settings.bodyPicture->GetPixel(200, 499);
  EXPECT_NEAR(trunk.r, DiagramPictures::kFigureColor.r, kTolColour);
  EXPECT_NEAR(trunk.a, 1.0f, kTolColour);
  // Column 2, row 797 is picture y 799 - 797 = 2, just inside the top-left corner.
  EXPECT_NEAR(settings.bodyPicture->GetPixel(2, 797).a, 0.0f, kTolColour);
  // The middle finger runs straight up from its base (100, 95) to its tip (100, 10).
  EXPECT_NEAR(settings.handPicture->GetPixel(100, 199 - 50).a, 1.0f, kTolColour);
  // Picture (190, 190) is row 9, near the bottom-right corner and away from the figure.
  EXPECT_NEAR(settings.handPicture->GetPixel(190, 199 - 190).a, 0.0f, kTolColour);
}

}  // namespace
}  // namespace appweave
