// Where the joint rows' markers sit on the studio's two pictures, in picture pixels (x to the
// right, y down): the body picture (512 x 1024, the figure seen from the front, so its left side
// is on the right of the picture) and the hand picture (512 x 512, one hand, palm towards the
// viewer, thumb on the right). Each hand host shows the same picture with its own side's fingers.
// Names are joint row names.
#pragma once

#include <array>

namespace appweave::StudioMapPoints {

struct Point {
  const char* name;
  float x, y;
};

inline constexpr float kBodyPictureWidth = 512.0f;
inline constexpr float kBodyPictureHeight = 1024.0f;
inline constexpr float kHandPictureWidth = 512.0f;
inline constexpr float kHandPictureHeight = 512.0f;

inline constexpr std::array<Point, 14> kBodyPoints{{
    {"pelvis", 256, 500},          {"head", 256, 90},
    {"left-shoulder", 300, 200},   {"left-upper-arm", 340, 215}, {"left-hand", 420, 500},
    {"left-upper-leg", 296, 530},  {"left-foot", 300, 940},      {"left-toes", 310, 990},
    {"right-shoulder", 212, 200},  {"right-upper-arm", 172, 215}, {"right-hand", 92, 500},
    {"right-upper-leg", 216, 530}, {"right-foot", 212, 940},     {"right-toes", 202, 990},
}};

// The five finger bases of one hand, thumb first; each side's points are these with its side
// prefix ("left-" or "right-") in front.
inline constexpr std::array<Point, 5> kFingerBasePoints{{
    {"thumb", 380, 330}, {"index", 330, 200}, {"middle", 270, 185}, {"ring", 215, 200}, {"little", 165, 235},
}};

}  // namespace appweave::StudioMapPoints
