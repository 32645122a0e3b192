#pragma once
// FieldSnapshot<T>: remembers the serialised field values (the JsonFieldsOf declaration) of objects
// of type T, one snapshot per key object (compared by identity), and writes them back later.
//
// A type can mark fields in `static constexpr auto SnapshotMarkers()` (an array of SnapshotMark):
// SnapshotMarker::Skip leaves a field out, SnapshotMarker::DeepCopy captures ObjectCopier's deep
// copy of it instead of the value (an object held by shared_ptr is otherwise captured as the same
// object). Restore writes the stored values themselves, so two restores of one snapshot share a
// deep-copied object. One thread.

#include <any>
#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "app/foundation/Errors.h"
#include "app/pose/ObjectCopier.h"
#include "platform/engine/base/JsonField.h"

namespace appweave {

enum class SnapshotMarker { Skip, DeepCopy };

struct SnapshotMark {
  std::string_view field;
  SnapshotMarker marker;
};

template <class T>
class FieldSnapshot {
 public:
  // Replaces any earlier snapshot of key. A null key throws ArgumentMissingError.
  void Capture(const void* key, const T& source) {
    CheckKey(key);
    std::unordered_map<std::string, std::any> values;
    std::apply(
        [&](const auto&... field) {
          (
              [&] {
                if (Marked(field.name, SnapshotMarker::Skip)) return;
                const auto& value = source.*(field.member);
                values[field.name] = Marked(field.name, SnapshotMarker::DeepCopy)
                                         ? ObjectCopier::DeepCopy(value)
                                         : value;
              }(),
              ...);
        },
        engine::JsonFieldsOf<T>::Get());
    snapshots_[key] = std::move(values);
  }

  bool HasSnapshot(const void* key) const {
    CheckKey(key);
    return snapshots_.count(key) != 0;
  }

  // Writes back the captured fields of key's snapshot; nothing when there is none.
  void Restore(const void* key, T& target) const {
    CheckKey(key);
    const auto found = snapshots_.find(key);
    if (found == snapshots_.end()) return;
    std::apply(
        [&](const auto&... field) {
          (
              [&] {
                const auto value = found->second.find(field.name);
                if (value == found->second.end()) return;
                using Member = std::remove_cvref_t<decltype(target.*(field.member))>;
                target.*(field.member) = std::any_cast<const Member&>(value->second);
              }(),
              ...);
        },
        engine::JsonFieldsOf<T>::Get());
  }

 private:
  static bool Marked(std::string_view name, SnapshotMarker marker) {
    if constexpr (requires { T::SnapshotMarkers(); }) {
      for (const SnapshotMark& mark : T::SnapshotMarkers()) {
        if (mark.field == name && mark.marker == marker) return true;
      }
    }
    return false;
  }
  static void CheckKey(const void* key) {
    if (key == nullptr) throw ArgumentMissingError("FieldSnapshot: the key object is missing");
  }

  std::unordered_map<const void*, std::unordered_map<std::string, std::any>> snapshots_;
};

}  // namespace appweave
