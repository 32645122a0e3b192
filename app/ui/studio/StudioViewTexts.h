// Texts and fixed names of the studio's 3D views, playback loop and opening.
#pragma once

namespace appweave::StudioViewTexts {

// The clip message label's text when the clip entry has no load error of its own.
inline constexpr const char* kClipUnavailable = "This preview clip is not available.";
// The two render layers of the views, by slot; named at start-up (not the live view's layers).
inline constexpr const char* kLayerNames[2] = {"StudioView0", "StudioView1"};
// Render layer numbers the studio names for its views.
inline constexpr int kLayerNumbers[2] = {20, 21};
// The view camera object's name: the avatar object's name followed by this.
inline constexpr const char* kCameraSuffix = " View Camera";
// The bone label's element name and its two style classes.
inline constexpr const char* kBoneLabelName = "viewport-bone-label";
inline constexpr const char* kBoneLabelClass = "overlay-label";

}  // namespace appweave::StudioViewTexts
