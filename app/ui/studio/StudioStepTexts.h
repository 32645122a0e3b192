// The names and classes of the studio's step elements: a tab's label and its two state classes,
// and the two arm hints of step 4.
#pragma once

namespace appweave::StudioStepTexts {

inline constexpr const char* kTabLabel = "step-tab-label";
inline constexpr const char* kTabSelectedClass = "step-tab--selected";
inline constexpr const char* kTabDoneClass = "step-tab--done";
inline constexpr const char* kPairHintFirst = "pair-hint-first";
inline constexpr const char* kPairHintSecond = "pair-hint-second";

}  // namespace appweave::StudioStepTexts
