#include "app/pose/FieldSnapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace appweave {
namespace {

struct Node {
  int value = 7;
  std::string label = "new";
  std::shared_ptr<Node> next;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("value", &Node::value),
                      engine::JsonField("label", &Node::label),
                      engine::JsonField("next", &Node::next)};
  }
};

struct Settings {
  float gain = 1.0f;
  int frames = 0;
  std::shared_ptr<std::vector<float>> curve;
  std::shared_ptr<std::vector<float>> sharedCurve;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("gain", &Settings::gain),
                      engine::JsonField("frames", &Settings::frames),
                      engine::JsonField("curve", &Settings::curve),
                      engine::JsonField("sharedCurve", &Settings::sharedCurve)};
  }
  static constexpr auto SnapshotMarkers() {
    return std::array{SnapshotMark{"frames", SnapshotMarker::Skip},
                      SnapshotMark{"curve", SnapshotMarker::DeepCopy}};
  }
};

TEST(FieldSnapshotTest, CaptureRestoreWithSkipAndDeepCopyMarkers) {
  FieldSnapshot<Settings> snapshot;
  Settings source;
  source.gain = 2.0f;
  source.frames = 5;
  source.curve = std::make_shared<std::vector<float>>(std::vector<float>{1, 2});
  source.sharedCurve = std::make_shared<std::vector<float>>(std::vector<float>{3});
  const int key = 0;
  EXPECT_FALSE(snapshot.HasSnapshot(&key));
  snapshot.Capture(&key, source);
  EXPECT_TRUE(snapshot.HasSnapshot(&key));

  (*source.curve)[0] = 99;
  Settings target;
  target.frames = 42;
  snapshot.Restore(&key, target);
  EXPECT_EQ(target.gain, 2.0f);
  EXPECT_EQ(target.frames, 42);                       // skipped: keeps its value
  EXPECT_EQ((*target.curve)[0], 1.0f);                // deep-copied at capture
  EXPECT_EQ(target.sharedCurve, source.sharedCurve);  // without the marker: the same object

  // Capturing again keeps only the second snapshot; an unknown key changes nothing.
  source.gain = 3.0f;
  snapshot.Capture(&key, source);
  snapshot.Restore(&key, target);
  EXPECT_EQ(target.gain, 3.0f);
  const int other = 0;
  Settings untouched;
  snapshot.Restore(&other, untouched);
  EXPECT_EQ(untouched.gain, 1.0f);
  EXPECT_THROW(snapshot.Capture(nullptr, source), ArgumentMissingError);
}

TEST(ObjectCopierTest, DeepCopiesKeepSharingAndEndCycles) {
  auto a = std::make_shared<Node>();
  a->value = 1;
  a->label = "a";
  auto b = std::make_shared<Node>();
  b->value = 2;
  a->next = b;
  b->next = a;  // a cycle
  const auto copy = ObjectCopier::DeepCopy(a);
  ASSERT_NE(copy, a);
  EXPECT_EQ(copy->value, 1);
  ASSERT_NE(copy->next, b);
  EXPECT_EQ(copy->next->value, 2);
  EXPECT_EQ(copy->next->next, copy);  // the cycle closes on the copy, copied once
  b->next = nullptr;
  copy->next->next = nullptr;  // break both cycles so the objects are freed

  // A missing field leaves the constructor's value; values are copied as they are.
  Node plain;
  plain.value = 3;
  const Node plainCopy = ObjectCopier::DeepCopy(plain);
  EXPECT_EQ(plainCopy.value, 3);
  EXPECT_EQ(plainCopy.next, nullptr);
  const std::vector<std::shared_ptr<Node>> list = {a, nullptr, a};
  const auto listCopy = ObjectCopier::DeepCopy(list);
  EXPECT_EQ(listCopy[1], nullptr);
  EXPECT_EQ(listCopy[0], listCopy[2]);  // shared once, shared in the copy
  EXPECT_NE(listCopy[0], a);
  a->next = nullptr;
}

}  // namespace
}  // namespace appweave
