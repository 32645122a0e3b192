/*
 * Drives a canvas slider through its setters and checks two results side by side: the value it
 * then holds and the sequence of values its listener received. The fixture attaches one listener
 * before each test, and that listener appends to a vector the test reads at the end. A test that
 * first widens the limits relies on that step being silent, or empties the vector before its real
 * checks.
 */
#include "platform/engine/gui/Slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine::canvas {
namespace {

class CanvasSliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    slider_ = GameObject::Create("slider")->AddComponent<Slider>();
    slider_->onValueChanged().AddListener([this](float v) { seen_.push_back(v); });
  }
  void TearDown() override { PlayerLoop::Reset(); }

  Ref<Slider> slider_;
  std::vector<float> seen_;
};

TEST_F(CanvasSliderTest, StartsAtZeroWithinZeroToOne) {
  EXPECT_EQ(slider_->value(), 0.0f);
  EXPECT_EQ(slider_->minValue(), 0.0f);
  EXPECT_EQ(slider_->maxValue(), 1.0f);
}

TEST_F(CanvasSliderTest, SetValuesAreClampedAndNotifyOnlyWhenTheValueChanges) {
  slider_->SetMaxValue(10.0f);
  struct Case {
    float set;
    float held;
  };
  // Each row starts from the previous row's value.
  const Case cases[] = {{4.5f, 4.5f}, {12.0f, 10.0f}, {10.0f, 10.0f}, {-3.0f, 0.0f}, {0.0f, 0.0f}, {7.25f, 7.25f}};
  for (const Case& c : cases) {
    slider_->SetValue(c.set);
    EXPECT_EQ(slider_->value(), c.held) << "set " << c.set;
  }
  // 12 after 10 is no change; 0 after -3 (held as 0) is none either.
  EXPECT_EQ(seen_, (std::vector<float>{4.5f, 10.0f, 0.0f, 7.25f}));
}

TEST_F(CanvasSliderTest, NewLimitsClampTheValueWithNotification) {
  slider_->SetMaxValue(10.0f);
  slider_->SetValue(8.0f);
  seen_.clear();

  slider_->SetMaxValue(5.0f);
  EXPECT_EQ(slider_->value(), 5.0f);
  slider_->SetMinValue(6.0f);  // below the minimum wins over above the maximum
  EXPECT_EQ(slider_->value(), 6.0f);
  slider_->SetMinValue(0.0f);  // 6 is above the maximum again
  EXPECT_EQ(slider_->value(), 5.0f);
  slider_->SetMaxValue(9.0f);  // 5 fits: no notification
  EXPECT_EQ(slider_->value(), 5.0f);
  EXPECT_EQ(seen_, (std::vector<float>{5.0f, 6.0f, 5.0f}));
}

TEST_F(CanvasSliderTest, SetValueWithoutNotifyClampsSilently) {
  // The request exceeds the default maximum of 1, so the held value really moves from 0 to 1. A
  // setter that notified would therefore have recorded 1 here.
  slider_->SetValueWithoutNotify(3.0f);
  EXPECT_EQ(slider_->value(), 1.0f);
  EXPECT_TRUE(seen_.empty());
}

}  // namespace
}  // namespace engine::canvas
