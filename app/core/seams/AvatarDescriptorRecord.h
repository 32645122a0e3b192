// The workspace's record of one converted avatar, with the serialised field set of the avatar
// library's AvatarDescriptor: the identified-record fields first (Id, Name, Selected, IsNew, under
// their serialised names), then where the avatar file and its source model are, the source-info
// flags, the bone names and whether the rig's root was a null node.
//
// The avatar library's AvatarDescriptor has not landed yet; until it does the workspace stores
// this record (StandInAvatarDescriptor) through the alias AvatarDescriptorRecord. Wiring it: make
// the alias name AvatarDescriptor and delete the stand-in. The body-solver set-up the studio wrote
// is kept as the definition's JSON text (empty: none; StoredAvatarDefinition reads and writes it).
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/base/JsonField.h"

namespace appweave {

class StandInAvatarDescriptor {
 public:
  // Id = a new GUID text.
  StandInAvatarDescriptor();

  std::string Id;
  std::string Name;
  bool Selected = false;
  bool IsNew = false;
  std::string sourcePath;      // relative to the workspace root
  std::string avatarFilePath;  // relative to the workspace root
  bool fromModelFile = false;
  bool headerFlag = false;
  bool unitIsCentimetres = false;
  std::vector<std::string> boneNames;
  bool rootIsNull = false;
  std::string definitionJson;  // the studio's written set-up (ISkeletonDefinitionA::ToJson); empty: none

  static constexpr auto JsonFields() {
    using D = StandInAvatarDescriptor;
    using engine::JsonField;
    return std::tuple{JsonField("Id", &D::Id),
                      JsonField("Name", &D::Name),
                      JsonField("Selected", &D::Selected),
                      JsonField("IsNew", &D::IsNew),
                      JsonField("sourcePath", &D::sourcePath),
                      JsonField("avatarFilePath", &D::avatarFilePath),
                      JsonField("fromModelFile", &D::fromModelFile),
                      JsonField("headerFlag", &D::headerFlag),
                      JsonField("unitIsCentimetres", &D::unitIsCentimetres),
                      JsonField("boneNames", &D::boneNames),
                      JsonField("rootIsNull", &D::rootIsNull),
                      JsonField("definition", &D::definitionJson)};
  }
};

using AvatarDescriptorRecord = StandInAvatarDescriptor;

}  // namespace appweave
