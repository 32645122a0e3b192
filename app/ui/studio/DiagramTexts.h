// The joint set-up diagrams' element names, classes and tooltips (the studio's style sheets style
// the classes; PropertyRowsPanel names and classes its elements with them).
#pragma once

namespace appweave::DiagramTexts {

inline constexpr const char* kLinesName = "diagram-lines";
// Markers are named the pattern's prefix and their number.
inline constexpr const char* kJointPrefix = "diagram-joint-";
inline constexpr const char* kSlotPrefix = "diagram-slot-";
inline constexpr const char* kMissingName = "diagram-missing";

inline constexpr const char* kLinesClass = "diagram-lines";
inline constexpr const char* kMarkerClass = "diagram-marker";
inline constexpr const char* kJointClass = "diagram-joint";
inline constexpr const char* kSlotClass = "diagram-slot";
inline constexpr const char* kAssignedClass = "diagram-assigned";
inline constexpr const char* kHoverClass = "diagram-hover";

// Tooltips: a joint without an object, a free slot, and the missing arm (first + side + last).
inline constexpr const char* kFallbackTooltip = "No node assigned yet";
inline constexpr const char* kUnassignedTooltip = "Free slot: click to assign a node";
inline constexpr const char* kMissingFirst = "Set up the ";
inline constexpr const char* kMissingLeft = "left";
inline constexpr const char* kMissingRight = "right";
inline constexpr const char* kMissingLast = " arm before its fingers";

}  // namespace appweave::DiagramTexts
