// The fixed texts of bone-name handling: name normalisation, the left/right mirror candidates,
// the side vocabulary of the alias table, the name utilities and the rig mapping resource path.
// They are authored data of this application (see README, "Bone-name vocabulary"), kept together
// so that the texts the code depends on can be read and changed in one place.
#pragma once

#include <array>
#include <string_view>

namespace appweave::BoneNameLiterals {

// ---- Normalisation of bone names ---------------------------------------------------------------

// Every separator becomes the joiner; the joiner is also the first prefix (a leading one goes).
inline constexpr std::string_view kJoiner = "_";
// Replaced in this order: space, hyphen and dot (the usual word separators of authoring tools),
// the path separators some exporters keep in node names, then a doubled joiner.
inline constexpr std::array<std::string_view, 6> kSeparators = {" ", "-", ".", "|", "/", "__"};
// Known prefixes of armature, rig and joint names, each tried once in this order on what the
// earlier ones left. A prefix holding kSidePrefixMarker is replaced by kSidePrefixReplacement so
// that the side it names survives ("Rig01 L Thigh" -> "LeftThigh"); its right-side twin needs no
// entry, since dropping the generic prefix leaves "R_Thigh", which the aliases know.
inline constexpr std::array<std::string_view, 18> kPrefixes = {
    "_",      "Armature_", "armature_", "Skeleton_", "Character_", "Rig01_L_",
    "Rig01_", "Rig001_",   "Rig_",      "rig_",      "Deform_",    "deform_",
    "Bone_",  "bone_",     "Jnt_",      "jnt_",      "JNT_",       "J_"};
inline constexpr std::string_view kSidePrefixMarker = "_L_";
inline constexpr std::string_view kSidePrefixReplacement = "Left";
// A name holding the marker keeps only what follows its first ':' ("ns:Hips" -> "Hips").
inline constexpr std::string_view kNamespaceMarker = ":";
// Joint suffixes, dropped short first, then long ("Hips_jnt_j" -> "Hips").
inline constexpr std::string_view kShortSuffix = "_j";
inline constexpr std::string_view kLongSuffix = "_jnt";

// ---- Sides -------------------------------------------------------------------------------------

// Every sided alias-table key holds kLeftMarker; the right-hand key replaces it by kRightMarker.
inline constexpr std::string_view kLeftMarker = "left";
inline constexpr std::string_view kRightMarker = "right";
// Stands for the body side inside a sided alias ("{side}hand" -> "lhand", "lefthand", ...).
inline constexpr std::string_view kSidePlaceholder = "{side}";
// Short left token, left marker, short right token, right marker. A left token holds 'l'.
inline constexpr std::string_view kShortLeftToken = "l";
inline constexpr std::string_view kShortRightToken = "r";
inline constexpr std::array<std::string_view, 4> kSideTokens = {kShortLeftToken, kLeftMarker,
                                                                kShortRightToken, kRightMarker};

// ---- Mirror-name candidates --------------------------------------------------------------------

inline constexpr char kLeftLetter = 'l';
inline constexpr char kRightLetter = 'r';
inline constexpr char kLeftLetterUpper = 'L';
inline constexpr char kRightLetterUpper = 'R';
// The joiner, then separators 3, 2 and 1 of the normalisation.
inline constexpr std::array<std::string_view, 4> kLetterSeparators = {
    kJoiner, kSeparators[2], kSeparators[1], kSeparators[0]};
// A side token standing alone: the start of the name or a separator before it (group 1), a
// separator or the end after it (group 2). The groups are put back around the swapped token.
inline constexpr std::string_view kTokenPatternPrefix = "(^|[ _.\\-])";
inline constexpr std::string_view kTokenPatternSuffix = "([ _.\\-]|$)";
// {0} and {1}: a side letter at the start followed by a separator ("L_Arm"); a separator followed
// by a side letter at the end ("Arm.L"). The letter is the first or the last character matched.
inline constexpr std::string_view kLeadingLetterPattern = "^{0}{1}";
inline constexpr std::string_view kTrailingLetterPattern = "{0}{1}$";
// The replacement of a letter match: its two values one after the other.
inline constexpr std::string_view kPairFormat = "{0}{1}";

// ---- Name utilities ----------------------------------------------------------------------------

// The name of an entry without a name of its own, and the prefix of the names given to it.
inline constexpr std::string_view kPlaceholderName = "Unnamed";
inline constexpr std::string_view kGeneratedNamePrefix = "Node";
// Characters that break node paths and file names, replaced by '_' in safe names.
inline constexpr std::array<char, 5> kUnsafeNameCharacters = {'/', '\\', '|', '"', '*'};

// ---- Rig mapping resource ----------------------------------------------------------------------

// Path of the rig mapping asset among the application's resources (Resources.Load).
inline constexpr std::string_view kRigMappingResourcePath = "Rig/RigMapping";

}  // namespace appweave::BoneNameLiterals
