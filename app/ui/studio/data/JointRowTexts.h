// The fixed texts of the studio's two joint lists: the 24 row names (each also the name of the
// row's element in the studio document), their titles, the parent row of each, the two side
// prefixes and tags, the row children's element names and state classes, the select button's
// two texts, the count format and the lists' report names.
//
// Side rule: a row of one body side is named with the first side prefix (exactly four characters)
// and its mirror image with the second prefix followed by the same rest, so one name gives the
// other. The first side holds the first keypoint of every left/right pair. The finger rows hang
// below the two hand rows of the body list (body rows 4 and 10).
#pragma once

#include <array>
#include <cstdint>

namespace appweave::JointRowTexts {

struct RowData {
  const char* name;
  const char* title;
  std::int32_t jointType;
  std::int32_t keypoint;
  std::int32_t parentRow;  // a body row; -1 for the root
};

inline constexpr const char* kFirstSidePrefix = "left";
inline constexpr const char* kSecondSidePrefix = "right";
inline constexpr std::size_t kSidePrefixLength = 4;  // of the first side prefix
inline constexpr const char* kFirstSideTag = "left ";
inline constexpr const char* kSecondSideTag = "right ";
// A sided body row's title starts with its side.
inline constexpr const char* kFirstSideTitle = "Left ";
inline constexpr const char* kSecondSideTitle = "Right ";

inline constexpr std::array<RowData, 14> kBodyRows{{
    {"pelvis", "Hips", 3, 24, -1},
    {"head", "Head", 6, 19, 0},
    {"left-shoulder", "Shoulder", 4, 22, 0},
    {"left-upper-arm", "Upper arm", 4, 1, 2},
    {"left-hand", "Hand", 4, 5, 3},
    {"left-upper-leg", "Upper leg", 1, 7, 0},
    {"left-foot", "Foot", 1, 11, 5},
    {"left-toes", "Toes", 1, 20, 6},
    {"right-shoulder", "Shoulder", 5, 23, 0},
    {"right-upper-arm", "Upper arm", 5, 2, 8},
    {"right-hand", "Hand", 5, 6, 9},
    {"right-upper-leg", "Upper leg", 2, 8, 0},
    {"right-foot", "Foot", 2, 12, 11},
    {"right-toes", "Toes", 2, 21, 12},
}};

inline constexpr std::array<RowData, 10> kFingerRows{{
    {"left-thumb", "Thumb", 7, 25, 4},
    {"left-index", "Index finger", 8, 28, 4},
    {"left-middle", "Middle finger", 9, 31, 4},
    {"left-ring", "Ring finger", 10, 34, 4},
    {"left-little", "Little finger", 11, 37, 4},
    {"right-thumb", "Thumb", 12, 40, 10},
    {"right-index", "Index finger", 13, 43, 10},
    {"right-middle", "Middle finger", 14, 46, 10},
    {"right-ring", "Ring finger", 15, 49, 10},
    {"right-little", "Little finger", 16, 52, 10},
}};

// The children of a row element and the classes that show its state.
inline constexpr const char* kStateElement = "joint-row-state";
inline constexpr const char* kTitleElement = "joint-row-title";
inline constexpr const char* kValueElement = "joint-row-value";
inline constexpr const char* kClearElement = "joint-row-clear";
inline constexpr const char* kSelectElement = "joint-row-select";
inline constexpr const char* kRootClass = "joint-row-root";
inline constexpr const char* kHoveredClass = "joint-row-hovered";
inline constexpr const char* kSelectedClass = "joint-row-selected";
inline constexpr const char* kAssignedClass = "joint-row-assigned";
inline constexpr const char* kBlockedClass = "row-blocked";
// A row with a hint (its title label's tooltip says what to do first).
inline constexpr const char* kHintedClass = "row-hinted";
inline constexpr const char* kSelectActiveClass = "select-button-active";

inline constexpr const char* kSelectText = "Select";
inline constexpr const char* kSelectActiveText = "Choosing";
// "{0} of {1}": assigned rows, then all rows.
inline constexpr const char* kCountFormat = "{0} of {1} assigned";

// The lists' names in usage reports, and the report's keys.
inline constexpr const char* kBodyListId = "body_joints";
inline constexpr const char* kFingerListId = "finger_joints";
inline constexpr const char* kKeyList = "list";
inline constexpr const char* kKeyRow = "row";
inline constexpr const char* kKeyAssignedBefore = "assigned";
inline constexpr const char* kKeyFromPick = "from_pick";
inline constexpr const char* kKeyControl = "control";
inline constexpr const char* kKeySelectedBefore = "selected";

}  // namespace appweave::JointRowTexts
