// Texts of the built-in clip set: the entries' display names, the character object names and the
// load messages, each put together from its parts around the values.
#pragma once

namespace appweave::browser::ClipSetTexts {

inline constexpr const char* kEntryNames[2] = {"Whole body", "Right hand"};
// "<prefix><display name><suffix>": a missing clip asset's load error and the character's name.
inline constexpr const char* kMissingPrefix = "The built-in clip \"";
inline constexpr const char* kMissingSuffix = "\" is missing.";
inline constexpr const char* kCharacterPrefix = "Built-in clip character (";
inline constexpr const char* kCharacterSuffix = ")";
// The visible copy's name: this and the entry number.
inline constexpr const char* kInstanceName = "Built-in clip instance ";
// "<asset>: <unmatched> of <tracks> tracks name no bone of the character."
inline constexpr const char* kUnmatchedTracksOf = " of ";
inline constexpr const char* kUnmatchedTracksEnd = " tracks name no bone of the character.";
// "<asset>: the finger chains of side <side> are not all driven by the clip."
inline constexpr const char* kUnmatchedFingers = ": the finger chains of side ";
inline constexpr const char* kUnmatchedFingersEnd = " are not all driven by the clip.";
// A failed load: "<asset><suffix>" and the message "<error><separator><exception><ending>".
inline constexpr const char* kFailedSuffix = " could not be loaded.";
inline constexpr const char* kFailedSeparator = " (";
inline constexpr const char* kFailedEnding = ")";

}  // namespace appweave::browser::ClipSetTexts
