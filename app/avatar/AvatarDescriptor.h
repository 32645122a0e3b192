// `AvatarDescriptor`: the record the application core keeps for each character converted into the
// avatar file, from which the avatar is rebuilt: where the avatar file and the source model are
// (relative to the workspace root), the flags the source info needs again, the bone names and the
// body-solver definition.
//
// It carries the identified-record fields of the workspace's records itself, first and under
// their serialised names (Id: a new GUID text; Name; Selected; IsNew), so a workspace's avatar
// list keeps its field set. Plain data; the definition is shared with the solver hosts built
// from the record.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "platform/engine/base/JsonField.h"

namespace appweave {

struct AvatarDescriptor {
  // Id from the application core's identifiers (a new GUID text; a random one without a core).
  AvatarDescriptor();

  std::string Id;
  std::string Name;
  bool Selected = false;
  bool IsNew = false;

  std::string sourcePath{AvatarLiterals::kDefaultText};
  std::string avatarFilePath{AvatarLiterals::kDefaultText};
  bool fromModelFile = false;
  bool headerFlag = false;
  bool unitIsCentimetres = false;
  std::vector<std::string> boneNames;
  bool rootIsNull = false;
  std::shared_ptr<ISkeletonDefinitionA> definition;

  // The serialised plain fields; the definition is stored by the application core through its
  // own JSON (ISkeletonDefinitionA::ToJson).
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Id", &AvatarDescriptor::Id), engine::JsonField("Name", &AvatarDescriptor::Name),
                      engine::JsonField("Selected", &AvatarDescriptor::Selected),
                      engine::JsonField("IsNew", &AvatarDescriptor::IsNew),
                      engine::JsonField("sourcePath", &AvatarDescriptor::sourcePath),
                      engine::JsonField("avatarFilePath", &AvatarDescriptor::avatarFilePath),
                      engine::JsonField("fromModelFile", &AvatarDescriptor::fromModelFile),
                      engine::JsonField("headerFlag", &AvatarDescriptor::headerFlag),
                      engine::JsonField("unitIsCentimetres", &AvatarDescriptor::unitIsCentimetres),
                      engine::JsonField("boneNames", &AvatarDescriptor::boneNames),
                      engine::JsonField("rootIsNull", &AvatarDescriptor::rootIsNull)};
  }
};

}  // namespace appweave
