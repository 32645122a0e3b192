// `StoredAvatarDefinition`: the body-solver set-up the studio writes for a workspace avatar, kept
// with the avatar's record as the definition's JSON text (its joint slots and solver data) with
// its skeleton options beside them, so that the avatar is built, and the studio reopens, with it.
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/core/seams/AvatarDescriptorRecord.h"

namespace appweave {
class SkeletonDefinitionA;
}  // namespace appweave

namespace appweave::StoredAvatarDefinition {

// A stored text longer than this is refused (a set-up of 16 slots is a few tens of kilobytes).
inline constexpr std::size_t kMaxTextBytes = 4u * 1024u * 1024u;

// The definition's text becomes the record's stored set-up.
void Store(AvatarDescriptorRecord& record, const ISkeletonDefinitionA& definition);

// Overwrites definition's joint slots, solver data and (when the text has them) skeleton options
// with text. A text that is too long or does not parse, a definition that is not a
// first-generation one, or an entry naming a bone outside the definition's bones leaves
// definition as it was and returns false with the reason in error.
bool Apply(std::string_view text, ISkeletonDefinitionA& definition, std::string& error);

// Apply with the record's stored text; a record without one changes nothing and returns true.
// A refused text is logged and posted to the user as a warning naming the avatar and the reason
// (the avatar file's set-up is kept).
bool Restore(const AvatarDescriptorRecord& record, ISkeletonDefinitionA& definition);

// The avatar's definition as the record stores it, without its rig: the stored name, joint slots,
// solver data and skeleton options on a first-generation definition (its set-up switches on, as a
// binding's are) with no rest pose, its item list the record's bone names joined with commas. Null
// for a record without a stored set-up, and for a text that is too long,
// does not parse or has no solver data (logged as a warning naming the avatar).
std::shared_ptr<SkeletonDefinitionA> Read(const AvatarDescriptorRecord& record);

}  // namespace appweave::StoredAvatarDefinition
