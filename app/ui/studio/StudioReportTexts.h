// The fixed texts of the studio's set-up warnings, hints, value menus and summary.
#pragma once

namespace appweave::StudioReportTexts {

// Side words: side 1 (true) and side 2 (false) of the upper limbs.
inline constexpr const char* kSide1 = "left";
inline constexpr const char* kSide2 = "right";
// "<1><side><2><side><3>" for one side, kBothSides for both.
inline constexpr const char* kSideWarning1 = "The ";
inline constexpr const char* kSideWarning2 = " arm has no joints yet: set up the ";
inline constexpr const char* kSideWarning3 = " arm first.";
inline constexpr const char* kBothSides = "Neither arm has joints yet: set up the arms first.";
// "<1><side><2>".
inline constexpr const char* kHint1 = "Set up the ";
inline constexpr const char* kHint2 = " arm first";
// A value without a name: the prefix and its number.
inline constexpr const char* kValueFallback = "Value ";
inline constexpr const char* kClearValue = "None";
// The summary: opening, the parts joined by the separator, the character, what it lacks, closing.
inline constexpr const char* kSummaryOpening = "The set-up is not complete. ";
inline constexpr const char* kAssignedSingular = "is";
inline constexpr const char* kAssignedPlural = "are";
inline constexpr const char* kAssignedBefore = " ";
inline constexpr const char* kAssignedAfter = " not assigned yet";
inline constexpr const char* kUnresolved = " could not be set up from the assigned nodes";
inline constexpr const char* kPartSeparator = "; ";
inline constexpr const char* kCharacterBefore = ". ";
inline constexpr const char* kTrunkMissing = " cannot be solved without its trunk";
inline constexpr const char* kLacksBefore = " still lacks its ";
inline constexpr const char* kLacksAfter = "";
inline constexpr const char* kSummaryClosing = ".";

}  // namespace appweave::StudioReportTexts
