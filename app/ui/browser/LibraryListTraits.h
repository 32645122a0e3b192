// How the library lists show their records: a body description and an avatar each show their
// name and their selection flag.
#pragma once

#include <string>

#include "app/core/TakeDetails.h"
#include "app/core/seams/AvatarDescriptorRecord.h"
#include "app/ui/framework/ListBinding.h"

namespace appweave {

template <>
struct ListRecordTraits<TakeDetails> {
  static std::string DisplayName(const TakeDetails& record) { return record.Name; }
  static bool Flag(const TakeDetails& record) { return record.Selected; }
};

template <>
struct ListRecordTraits<AvatarDescriptorRecord> {
  static std::string DisplayName(const AvatarDescriptorRecord& record) { return record.Name; }
  static bool Flag(const AvatarDescriptorRecord& record) { return record.Selected; }
};

}  // namespace appweave
