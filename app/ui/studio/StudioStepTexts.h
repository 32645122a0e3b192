// The names and classes of the studio's step elements: a tab's label and its two state classes,
// the two arm hints of step 4, and the title of the steps without a record list.
#pragma once

namespace appweave::StudioStepTexts {

inline constexpr const char* kTabLabel = "step-tab-label";
inline constexpr const char* kTabSelectedClass = "step-tab--selected";
inline constexpr const char* kTabDoneClass = "step-tab--done";
inline constexpr const char* kPairHintFirst = "pair-hint-first";
inline constexpr const char* kPairHintSecond = "pair-hint-second";
inline constexpr const char* kStepTitle = "Character set-up";

}  // namespace appweave::StudioStepTexts
