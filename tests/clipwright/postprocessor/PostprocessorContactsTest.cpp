#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "clipwright/postprocessor/postprocessor.h"

namespace clipwright {
namespace {

TEST(PostprocessorContacts, HysteresisKeepsAFootOnUntilItDropsBelowTheLowerThreshold) {
  Postprocessor p(2, 0, 0, 0, 0);
  PoseArray<float> values;
  values.resize(2);
  std::uint8_t flags[2] = {9, 9};
  struct Step {
    float left, right;
    std::uint8_t left_on, right_on;
  };
  const Step steps[] = {
      {0.65f, 0.8f, 0, 1},          // 0.65 does not switch on from off
      {0.65f, 0.65f, 0, 1},         // ... but keeps an "on" foot on
      {0.6f, 0.6f, 0, 1},
      {0.55f, 0.5f, 0, 0},          // at or below 0.55 switches off
      {std::nanf(""), 0.71f, 0, 1}, // NaN counts as 0
  };
  for (const Step& s : steps) {
    values[0] = s.left;
    values[1] = s.right;
    p.update_contacts(values, flags);
    EXPECT_EQ(flags[0], s.left_on) << s.left;
    EXPECT_EQ(flags[1], s.right_on) << s.right;
  }
  // A reset forgets the contact states.
  p.reset_solver_state();
  values[1] = 0.65f;
  p.update_contacts(values, flags);
  EXPECT_EQ(flags[1], 0);
}

}  // namespace
}  // namespace clipwright
