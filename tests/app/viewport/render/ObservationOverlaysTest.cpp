#include "app/viewport/render/ObservationOverlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/foundation/NamedColorTable.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/render/GL.h"
#include "tests/app/viewport/render/ViewRenderTestSupport.h"

namespace appweave {
namespace {

using engine::Color32;
using test_support::Describe;
using test_support::MakePicture;
using test_support::Near;
using test_support::PixelFromTop;

// The pictures are 144 x 108: one picture pixel is 10 x 10 target pixels of the 1440 x 1080 view.
constexpr int kScale = 10;
constexpr int kTolByte = 2;
const Color32 kBackground(60, 60, 60, 255);
const Color32 kContourGray(128, 128, 128, 255);
const Color32 kWhite(255, 255, 255, 255);
const Color32 kMagenta(255, 0, 255, 255);
const Color32 kBlack(0, 0, 0, 255);

std::string Floats(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

link::ObjEntry& AddContour(link::ObjsFrame& frame, std::uint32_t id, std::uint32_t points, const std::vector<float>& floats) {
  link::ObjEntry& entry = *frame.add_objs();
  entry.set_obj_id(id);
  entry.mutable_contour()->set_point_count(points);
  entry.mutable_contour()->set_contour_points(Floats(floats));
  return entry;
}

Color32 Expected(const engine::Color& c) { return Color32(c); }

class ObservationOverlaysTest : public test_support::ViewRenderFixture {
 protected:
  // Renders picture and frame; the target pixel at picture pixel (x, y)'s centre, from the top.
  Color32 AtPicturePixel(int x, int y) const { return PixelFromTop(Target(), x * kScale + kScale / 2, y * kScale + kScale / 2); }
  void Render(const link::ObjsFrame* frame, bool keypoints = false) {
    picture_ = MakePicture(144, 108, kBackground);
    renderer_->RenderViews(&picture_, frame, keypoints, {});
  }
  static const std::vector<bool>& DeviceSettings() {
    static const std::vector<bool> settings = {false, true};
    return settings;
  }

  CameraImageItem picture_;
};

TEST_F(ObservationOverlaysTest, AContourCoversTheMarkedPicturePixelInBothDeviceSettings) {
  for (const bool uvStartsAtTop : DeviceSettings()) {
    SCOPED_TRACE(uvStartsAtTop ? "rows from the top" : "rows from the bottom");
    engine::SystemInfo::SetGraphicsUVStartsAtTop(uvStartsAtTop);
    CameraImageItem marked = MakePicture(144, 108, kBackground);
    test_support::SetPicturePixel(marked, 40, 20, Color32(0, 255, 0, 255));
    renderer_->RenderViews(&marked, nullptr, false, {});
    // The picture is scaled up bilinearly: the mark's centre is nearly its colour.
    ASSERT_TRUE(Near(AtPicturePixel(40, 20), Color32(0, 255, 0, 255), 30)) << "the mark, without a frame";
    // A square around the mark, in picture pixels (y down from the top row).
    link::ObjsFrame frame;
    AddContour(frame, 1, 4, {35, 15, 46, 15, 46, 26, 35, 26});
    renderer_->RenderViews(&marked, &frame, false, {});
    EXPECT_TRUE(Near(AtPicturePixel(40, 20), kContourGray, kTolByte)) << Describe(AtPicturePixel(40, 20));
    // The picture's mirror row stays as it was: the contour is not upside down.
    EXPECT_EQ(AtPicturePixel(40, 108 - 1 - 20), kBackground);
  }
}

TEST_F(ObservationOverlaysTest, FourPointsNeedEightFloats) {
  for (const bool uvStartsAtTop : DeviceSettings()) {
    SCOPED_TRACE(uvStartsAtTop ? "rows from the top" : "rows from the bottom");
    engine::SystemInfo::SetGraphicsUVStartsAtTop(uvStartsAtTop);
    link::ObjsFrame frame;
    AddContour(frame, 5, 4, {10, 10, 30, 10, 30, 30, 10, 30});
    Render(&frame);
    EXPECT_TRUE(Near(AtPicturePixel(20, 20), kContourGray, kTolByte)) << "the quad is filled";
    EXPECT_EQ(AtPicturePixel(50, 20), kBackground);

    log_.Clear();
    link::ObjsFrame shortFrame;
    AddContour(shortFrame, 6, 4, {10, 10, 30, 10, 30, 30, 10});
    AddContour(shortFrame, 7, 3, {60, 60, 80, 60, 70, 80});  // the next entry still draws
    Render(&shortFrame);
    EXPECT_EQ(AtPicturePixel(20, 20), kBackground) << "nothing of the short set";
    EXPECT_TRUE(log_.Contains(engine::LogType::Log, "Contour of object 6 skipped: points 4, floats 7"));
    EXPECT_TRUE(Near(AtPicturePixel(70, 65), kContourGray, kTolByte));
  }
}

TEST_F(ObservationOverlaysTest, HighlightedContoursUseNamedColour24) {
  AppState::HighlightContours = true;
  link::ObjsFrame frame;
  AddContour(frame, 5, 4, {10, 10, 30, 10, 30, 30, 10, 30});
  Render(&frame);
  const engine::Color named = NamedColorTable::Colors()[24];
  // 30 % of the colour over the picture.
  const engine::Color want = named * 0.3f + engine::Color(kBackground) * 0.7f;
  EXPECT_TRUE(Near(AtPicturePixel(20, 20), Color32(engine::Color(want.r, want.g, want.b, 1.0f)), kTolByte))
      << Describe(AtPicturePixel(20, 20));
}

// The highlighted outline is 0.006 x 1080 = 6.48 target pixels wide, half on either side of the
// edge, in named colour 24 at 80 %. The square's left edge lies at target x 400.5 and its top at
// row 400: the pixel centred 3.0 pixels out from the left edge is covered (a thinner 0.005 x 1080
// = 5.4 would miss it), the one 3.5 pixels above the top is not (a wider 0.007 would cover it).
TEST_F(ObservationOverlaysTest, HighlightedOutlinesAreSixThousandthsOfTheViewWideAtEightyPercent) {
  AppState::HighlightContours = true;
  link::ObjsFrame frame;
  AddContour(frame, 5, 4, {40.05f, 40, 100, 40, 100, 80, 40.05f, 80});
  Render(&frame);
  const engine::Color named = NamedColorTable::Colors()[24];
  const engine::Color background(kBackground);
  const auto opaque = [](engine::Color c) { return Color32(engine::Color(c.r, c.g, c.b, 1.0f)); };
  const Color32 outline = opaque(named * 0.8f + background * 0.2f);
  const Color32 fill = opaque(named * 0.3f + background * 0.7f);
  struct Case {
    int x, yFromTop;
    Color32 want;
    const char* what;
  };
  const Case cases[] = {
      {397, 600, outline, "3.0 pixels left of the left edge"},
      {396, 600, Color32(kBackground), "4.0 pixels left of the left edge"},
      {700, 396, Color32(kBackground), "3.5 pixels above the top edge"},
      {700, 397, outline, "2.5 pixels above the top edge"},
      {700, 600, fill, "inside, away from the edges"},
  };
  for (const Case& c : cases) {
    const Color32 got = PixelFromTop(Target(), c.x, c.yFromTop);
    EXPECT_TRUE(Near(got, c.want, kTolByte)) << c.what << ": " << Describe(got);
  }
}

TEST_F(ObservationOverlaysTest, HandBoxesFollowTheirStatus) {
  // A hand box centred on (300, 300) reference pixels, 200 wide: its top bar covers rows 197.5 to
  // 202.5 from the top, its fill the inside.
  const engine::Color named20 = NamedColorTable::Colors()[20];
  struct Case {
    std::uint32_t status;
    bool filled;
    Color32 outline;  // at the hand's own top bar; kBackground: nothing there
  };
  const Case cases[] = {{1, false, kBackground}, {0, true, kWhite}, {2, true, kMagenta}, {3, true, kMagenta},
                        {7, true, kBlack},       {90, false, kBackground}};
  // Red at half alpha over the picture.
  const Color32 fill(158, 30, 30, 255);
  for (const bool uvStartsAtTop : DeviceSettings()) {
    engine::SystemInfo::SetGraphicsUVStartsAtTop(uvStartsAtTop);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "status " << c.status << (uvStartsAtTop ? ", rows from the top" : ""));
      link::ObjsFrame frame;
      link::KeypointGroup& hand = *frame.add_objs()->mutable_group_a();
      hand.set_quality(c.status);
      hand.set_anchor_x(300);
      hand.set_anchor_y(300);
      hand.set_anchor_z(200);
      Render(&frame);
      const Color32 centre = PixelFromTop(Target(), 300, 300);
      EXPECT_TRUE(Near(centre, c.filled ? fill : kBackground, kTolByte)) << Describe(centre);
      const Color32 bar = PixelFromTop(Target(), 300, 200);
      EXPECT_TRUE(Near(bar, c.outline, kTolByte)) << Describe(bar);
      // Statuses 90 and 99 outline the fixed box (720, 540, 300) instead: its top bar at row 390.
      const Color32 fixedBar = PixelFromTop(Target(), 720, 390);
      EXPECT_TRUE(Near(fixedBar, c.status == 90 ? Expected(named20) : kBackground, kTolByte)) << Describe(fixedBar);
    }
  }
  // The second hand is filled in blue; status 99 outlines the fixed box in named colour 24.
  link::ObjsFrame frame;
  link::KeypointGroup& second = *frame.add_objs()->mutable_group_b();
  second.set_anchor_x(300);
  second.set_anchor_y(300);
  second.set_anchor_z(200);
  frame.add_objs()->mutable_group_a()->set_quality(99);
  Render(&frame);
  EXPECT_TRUE(Near(PixelFromTop(Target(), 300, 300), Color32(30, 30, 158, 255), kTolByte));
  EXPECT_TRUE(Near(PixelFromTop(Target(), 720, 390), Expected(NamedColorTable::Colors()[24]), kTolByte));
}

TEST_F(ObservationOverlaysTest, BodyKeypointsAtConfidencePointThreeAreDrawn) {
  const Color32 line(255, 235, 4, 255);
  for (const bool uvStartsAtTop : DeviceSettings()) {
    engine::SystemInfo::SetGraphicsUVStartsAtTop(uvStartsAtTop);
    struct Case {
      float confidence;
      bool drawn;
    };
    for (const Case c : {Case{0.3f, true}, Case{0.29f, false}}) {
      SCOPED_TRACE(testing::Message() << c.confidence << (uvStartsAtTop ? ", rows from the top" : ""));
      // Keypoints 0 and 1 (edge 0-1) along picture row 50 (at pixel centres); keypoint 1 at the
      // confidence tested.
      link::ObjsFrame frame;
      frame.add_objs()->mutable_image_keypoints()->set_keypoints(Floats({20.5f, 50.5f, 0.9f, 100.5f, 50.5f, c.confidence}));
      Render(&frame, true);
      EXPECT_TRUE(Near(AtPicturePixel(60, 50), c.drawn ? line : kBackground, kTolByte)) << Describe(AtPicturePixel(60, 50));
      EXPECT_EQ(AtPicturePixel(20, 50), kWhite) << "keypoint 0's joint";
      EXPECT_EQ(AtPicturePixel(100, 50), c.drawn ? kWhite : kBackground);
      Render(&frame, false);
      EXPECT_EQ(AtPicturePixel(60, 50), kBackground) << "no skeletons unless asked";
    }
  }
}

TEST_F(ObservationOverlaysTest, TheBodyEdgesJoinTheKeypointsOfOneLimb) {
  // Only two keypoints present (confidence 0.9, the rest 0) along picture row 50: a line between
  // them is drawn exactly when the table holds their edge. 7 and 9 are the left elbow and wrist;
  // 8 and 9 (the right elbow and the left wrist) are not joined.
  const Color32 line(255, 235, 4, 255);
  struct Case {
    int a, b;
    bool joined;
  };
  for (const Case c : {Case{7, 9, true}, Case{11, 13, true}, Case{8, 9, false}, Case{7, 8, false}}) {
    SCOPED_TRACE(testing::Message() << c.a << "-" << c.b);
    std::vector<float> triples(17 * 3, 0.0f);
    triples[static_cast<size_t>(3 * c.a)] = 20.5f, triples[static_cast<size_t>(3 * c.a + 1)] = 50.5f;
    triples[static_cast<size_t>(3 * c.a + 2)] = 0.9f;
    triples[static_cast<size_t>(3 * c.b)] = 100.5f, triples[static_cast<size_t>(3 * c.b + 1)] = 50.5f;
    triples[static_cast<size_t>(3 * c.b + 2)] = 0.9f;
    link::ObjsFrame frame;
    frame.add_objs()->mutable_image_keypoints()->set_keypoints(Floats(triples));
    Render(&frame, true);
    EXPECT_TRUE(Near(AtPicturePixel(60, 50), c.joined ? line : kBackground, kTolByte)) << Describe(AtPicturePixel(60, 50));
  }
}

TEST_F(ObservationOverlaysTest, HandKeypointsAreDrawnInTheHandsColour) {
  link::ObjsFrame frame;
  link::ObjEntry& entry = *frame.add_objs();
  entry.mutable_group_a()->set_quality(1);  // no box
  entry.mutable_group_a()->set_keypoints(Floats({20.5f, 50.5f, 100.5f, 50.5f}));
  entry.mutable_group_b()->set_quality(1);
  entry.mutable_group_b()->set_keypoints(Floats({20.5f, 80.5f, 100.5f, 80.5f, 7}));  // a partial pair is not read
  Render(&frame, true);
  EXPECT_EQ(AtPicturePixel(60, 50), Color32(255, 0, 0, 255));
  EXPECT_EQ(AtPicturePixel(60, 80), Color32(0, 0, 255, 255));
}

// What a person sees of the skeletons' sizes on the 1440 x 1080 view: body lines 0.004 x 1080 =
// 4.32 pixels wide, body joints 2.5 x 4.32 = 10.8 pixels square, a hand's lines 0.6 x 4.32 =
// 2.592 wide and its joints 0.6 x 10.8 = 6.48 square. Each size is pinned from both sides by
// pixels whose centres lie 0.1 to 0.2 inside and outside an edge: a keypoint at picture x 40.52
// lies at target x 405.2, so the body joint's right edge is at 405.2 + 5.4 = 410.6 and the pixel
// centred at 410.5 is covered; at y 400 its lower edge is at 405.4 and the row centred at 405.5
// is not. A tenth more or less on any factor moves an edge past one of these centres.
TEST_F(ObservationOverlaysTest, JointsAreTwoAndAHalfLineWidthsAndHandsSixTenthsOfTheBodys) {
  const Color32 yellow(255, 235, 4, 255);
  const Color32 red(255, 0, 0, 255);
  const Color32 blue(0, 0, 255, 255);
  struct Pixel {
    int x, yFromTop;
    Color32 want;
    const char* what;
  };
  // Body: keypoint 0 alone (a joint), 7-9 across at target y 200.44 (half width 2.16: rows
  // 198.28 to 202.6), 11-13 down at target x 1200.24 (columns 1198.08 to 1202.4).
  std::vector<float> body(17 * 3, 0.0f);
  const auto place = [&body](int k, float x, float y) {
    body[static_cast<size_t>(3 * k)] = x, body[static_cast<size_t>(3 * k + 1)] = y, body[static_cast<size_t>(3 * k + 2)] = 0.9f;
  };
  place(0, 40.52f, 40.0f);
  place(7, 20.5f, 20.044f);
  place(9, 100.5f, 20.044f);
  place(11, 120.024f, 40.5f);
  place(13, 120.024f, 100.5f);
  link::ObjsFrame bodyFrame;
  bodyFrame.add_objs()->mutable_image_keypoints()->set_keypoints(Floats(body));
  const Pixel bodyPixels[] = {
      {410, 400, kWhite, "joint: 5.3 right of its centre (half its size 5.4)"},
      {411, 400, kBackground, "joint: 6.3 right of its centre"},
      {405, 404, kWhite, "joint: 4.5 below its centre"},
      {405, 405, kBackground, "joint: 5.5 below its centre"},
      {405, 395, kWhite, "joint: 4.5 above its centre"},
      {405, 394, kBackground, "joint: 5.5 above its centre"},
      {600, 202, yellow, "line across: 2.06 below it (half its width 2.16)"},
      {600, 203, kBackground, "line across: 3.06 below it"},
      {600, 198, yellow, "line across: 1.94 above it"},
      {600, 197, kBackground, "line across: 2.94 above it"},
      {1201, 700, yellow, "line down: 1.26 right of it"},
      {1202, 700, kBackground, "line down: 2.26 right of it"},
      {1198, 700, yellow, "line down: 1.74 left of it"},
      {1197, 700, kBackground, "line down: 2.74 left of it"},
  };
  // Hands: the first hand's 0-1 across at target y 300.304 (half width 1.296: rows 299.008 to
  // 301.6), the second hand's down at target x 900.104 (columns 898.808 to 901.4), and a hand
  // of one point at (607.36, 600.16), a joint 6.48 square (3.24 either side).
  link::ObjsFrame handFrame;
  link::ObjEntry& hands = *handFrame.add_objs();
  hands.mutable_group_a()->set_quality(1);  // no box
  hands.mutable_group_a()->set_keypoints(Floats({20.5f, 30.0304f, 100.5f, 30.0304f}));
  hands.mutable_group_b()->set_quality(1);
  hands.mutable_group_b()->set_keypoints(Floats({90.0104f, 50.5f, 90.0104f, 100.5f}));
  link::KeypointGroup& lone = *handFrame.add_objs()->mutable_group_a();
  lone.set_quality(1);
  lone.set_keypoints(Floats({60.736f, 60.016f}));
  const Pixel handPixels[] = {
      {600, 301, red, "line across: 1.196 below it (half its width 1.296)"},
      {600, 302, kBackground, "line across: 2.196 below it"},
      {600, 299, red, "line across: 0.804 above it"},
      {600, 298, kBackground, "line across: 1.804 above it"},
      {900, 750, blue, "line down: 0.396 right of it"},
      {901, 750, kBackground, "line down: 1.396 right of it"},
      {899, 750, blue, "line down: 0.604 left of it"},
      {898, 750, kBackground, "line down: 1.604 left of it"},
      {610, 600, kWhite, "joint: 3.14 right of its centre (half its size 3.24)"},
      {611, 600, kBackground, "joint: 4.14 right of its centre"},
      {607, 602, kWhite, "joint: 2.34 below its centre"},
      {607, 603, kBackground, "joint: 3.34 below its centre"},
  };
  const auto expectPixels = [this](std::span<const Pixel> pixels) {
    for (const Pixel& p : pixels) {
      const Color32 got = PixelFromTop(Target(), p.x, p.yFromTop);
      EXPECT_TRUE(Near(got, p.want, kTolByte)) << p.what << " at (" << p.x << ", " << p.yFromTop << "): " << Describe(got);
    }
  };
  for (const bool uvStartsAtTop : DeviceSettings()) {
    SCOPED_TRACE(uvStartsAtTop ? "rows from the top" : "rows from the bottom");
    engine::SystemInfo::SetGraphicsUVStartsAtTop(uvStartsAtTop);
    Render(&bodyFrame, true);
    {
      SCOPED_TRACE("body");
      expectPixels(bodyPixels);
    }
    Render(&handFrame, true);
    {
      SCOPED_TRACE("hands");
      expectPixels(handPixels);
    }
  }
}

// The call log of one draw (drawing off), as the number of vertices of each batch.
std::vector<size_t> BatchSizes() {
  std::vector<size_t> sizes;
  for (const engine::GLCall& call : engine::GL::callLog()) {
    if (call.kind == engine::GLCall::Kind::Begin) sizes.push_back(0);
    if (call.kind == engine::GLCall::Kind::Vertex && !sizes.empty()) ++sizes.back();
  }
  return sizes;
}

TEST_F(ObservationOverlaysTest, GroupsAreFilledAndOutlinedBatchByBatch) {
  // Sizes [3, 2]: a triangle (one fill of 3 vertices, one outline of 3 quads), then a two-point
  // group (no fill, an outline quad for each direction along the segment), edges of one batch.
  link::ObjsFrame frame;
  link::ObjEntry& entry = AddContour(frame, 1, 5, {10, 10, 20, 10, 15, 20, 40, 40, 50, 40});
  entry.mutable_contour()->add_part_sizes(3);
  entry.mutable_contour()->add_part_sizes(2);
  engine::GL::SetCallLog(true, false);
  Render(&frame);
  EXPECT_EQ(BatchSizes(), (std::vector<size_t>{3, 12, 8}));
  engine::GL::SetCallLog(false);
}

// A ring of n distinct points round the picture's centre (x then y, picture pixels).
std::vector<float> Ring(std::uint32_t n) {
  std::vector<float> floats;
  for (std::uint32_t i = 0; i < n; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / n;
    floats.push_back(static_cast<float>(72.0 + 40.0 * std::cos(a)));
    floats.push_back(static_cast<float>(54.0 + 40.0 * std::sin(a)));
  }
  return floats;
}

TEST_F(ObservationOverlaysTest, ContoursPastTheFrameBudgetAreOutlinedOnlyAndNotedOnce) {
  // 16,384 points are filled in one frame: a first group of exactly that many uses the budget up,
  // so the triangle after it is outlined only; one point more and the first group is outlined only
  // while the triangle still fits. Fill batches hold (n - 2) x 3 vertices, outlines 4 per edge,
  // or, past 4,096 points, 4 per thinned segment: the ring of radius 400 target pixels within 0.5
  // pixel of one line through its start spans at most (1 + sqrt 2) sqrt(2 x 0.5 x 400) = 48.3
  // pixels of its 2,513, so at least 52 segments, and each run stops on the last point that fits
  // (a few more at most).
  constexpr size_t kRingOutline = 0;  // stands for the thinned ring's outline batch in the table
  struct Case {
    std::uint32_t first;
    std::vector<size_t> batches;
  };
  const Case cases[] = {
      {16384, {16382 * 3, kRingOutline, 3 * 4}},
      {16385, {kRingOutline, 3, 3 * 4}},
  };
  const engine::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    std::vector<float> floats = Ring(c.first);
    floats.insert(floats.end(), {10, 10, 20, 10, 15, 20});
    link::ObjsFrame frame;
    link::ObjEntry& entry = AddContour(frame, 1, c.first + 3, floats);
    entry.mutable_contour()->add_part_sizes(c.first);
    entry.mutable_contour()->add_part_sizes(3);
    engine::GL::SetCallLog(true, false);
    engine::GL::ClearCallLog();
    Render(&frame);
    const std::vector<size_t> got = BatchSizes();
    ASSERT_EQ(got.size(), c.batches.size());
    for (size_t b = 0; b < got.size(); ++b) {
      if (c.batches[b] != kRingOutline) {
        EXPECT_EQ(got[b], c.batches[b]) << "batch " << b;
        continue;
      }
      EXPECT_EQ(got[b] % 4, 0u) << "batch " << b;
      EXPECT_GE(got[b], 52u * 4u) << "batch " << b;
      EXPECT_LE(got[b], 56u * 4u) << "batch " << b;
    }
    engine::GL::SetCallLog(false);
  }
  size_t notes = 0;
  for (const auto& e : log.Entries()) notes += e.message.find("drawn as outlines only") != std::string::npos ? 1 : 0;
  EXPECT_EQ(notes, 1u) << "the notice is logged once per run, not once per frame";
}

TEST_F(ObservationOverlaysTest, OutlinesPastTheFrameBudgetOfExactEdgesAreThinned) {
  // 4,096 points are outlined edge by edge in one frame: a first ring of exactly that many is (4
  // vertices an edge), the same ring after it is thinned (52 to 56 segments, as above), and so is
  // a square after both, whose four sides stay four segments. Each ring's fill comes first.
  std::vector<float> floats = Ring(4096);
  const std::vector<float> again = floats;
  floats.insert(floats.end(), again.begin(), again.end());
  floats.insert(floats.end(), {10, 10, 20, 10, 20, 20, 10, 20});
  link::ObjsFrame frame;
  link::ObjEntry& entry = AddContour(frame, 1, 4096 * 2 + 4, floats);
  for (const std::uint32_t size : {4096u, 4096u, 4u}) entry.mutable_contour()->add_part_sizes(size);
  engine::GL::SetCallLog(true, false);
  Render(&frame);
  const std::vector<size_t> got = BatchSizes();
  engine::GL::SetCallLog(false);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], 4094u * 3u);
  EXPECT_EQ(got[1], 4096u * 4u) << "the first ring edge by edge";
  EXPECT_EQ(got[2], 4094u * 3u);
  EXPECT_EQ(got[3] % 4, 0u);
  EXPECT_GE(got[3], 52u * 4u) << "the second ring thinned";
  EXPECT_LE(got[3], 56u * 4u) << "the second ring thinned";
  EXPECT_EQ(got[4], 2u * 3u);
  EXPECT_EQ(got[5], 4u * 4u);
}

TEST(ObservationOverlayFunctionsTest, OutlineColoursAndEdgeTables) {
  EXPECT_EQ(ObservationOverlays::OutlineColorForStatus(0), engine::Color(1, 1, 1, 1));
  EXPECT_EQ(ObservationOverlays::OutlineColorForStatus(2), engine::Color(1, 0, 1, 1));
  EXPECT_EQ(ObservationOverlays::OutlineColorForStatus(3), engine::Color(1, 0, 1, 1));
  EXPECT_EQ(ObservationOverlays::OutlineColorForStatus(7), engine::Color(0, 0, 0, 1));
  EXPECT_EQ(ObservationOverlays::OutlineColorForStatus(1), engine::Color(0, 0, 0, 1));
  // Every edge names keypoints of its skeleton.
  for (const auto& [a, b] : ObservationOverlays::kBodyEdges) EXPECT_TRUE(a < 17 && b < 17);
  for (const auto& [a, b] : ObservationOverlays::kHandEdges) EXPECT_TRUE(a < 21 && b < 21);
  EXPECT_EQ(ObservationOverlays::kBodyEdges[17], ObservationOverlays::Edge(14, 16));
  EXPECT_EQ(ObservationOverlays::kHandEdges[22], ObservationOverlays::Edge(13, 17));
}

}  // namespace
}  // namespace appweave
