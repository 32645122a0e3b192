#pragma once
// ObjectCopier: a deep copy over the engine's serialised-field declarations (JsonFieldsOf).
//
// Values (numbers, bools, strings, enums, the math value types) are copied as they are; vectors and
// arrays element by element; an object held by std::shared_ptr is copied into a new object of its
// type, default-constructed and then filled field by field (a missing field value leaves the copy's
// constructor value). An object reached twice in one copy (shared, or in a cycle) is copied once
// and the copy is shared the same way, so shared structure survives and cycles end.

#include <array>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/engine/base/JsonField.h"

namespace appweave {

class ObjectCopier {
 public:
  ObjectCopier() = delete;

  template <class U>
  static U DeepCopy(const U& value) {
    Copier copier;
    return copier.Copy(value);
  }

 private:
  template <class T>
  struct IsShared : std::false_type {};
  template <class T>
  struct IsShared<std::shared_ptr<T>> : std::true_type {};
  template <class T>
  struct IsVector : std::false_type {};
  template <class T, class A>
  struct IsVector<std::vector<T, A>> : std::true_type {};
  template <class T>
  struct IsArray : std::false_type {};
  template <class T, size_t N>
  struct IsArray<std::array<T, N>> : std::true_type {};
  // Types that declare their fields themselves; anything else (the math value types included) is
  // copied as a value.
  template <class T>
  static constexpr bool kDeclared = requires {
    T::JsonFields();
  };
  template <class T>
  struct IsOptional : std::false_type {};
  template <class T>
  struct IsOptional<std::optional<T>> : std::true_type {};

  struct Copier {
    std::unordered_map<const void*, std::shared_ptr<void>> copies;

    template <class U>
    U Copy(const U& value) {
      if constexpr (IsShared<U>::value) {
        using E = typename U::element_type;
        if (!value) return nullptr;
        const auto found = copies.find(value.get());
        if (found != copies.end()) return std::static_pointer_cast<E>(found->second);
        auto out = std::make_shared<std::remove_const_t<E>>();
        copies.emplace(value.get(), out);  // before the fields: a cycle back here finds the copy
        Fill(*out, *value);
        return out;
      } else if constexpr (IsOptional<U>::value) {
        return value ? U(Copy(*value)) : U();
      } else if constexpr (IsVector<U>::value) {
        U out;
        out.reserve(value.size());
        for (const auto& element : value) out.push_back(Copy(element));
        return out;
      } else if constexpr (IsArray<U>::value) {
        U out{};
        for (size_t i = 0; i < value.size(); ++i) out[i] = Copy(value[i]);
        return out;
      } else if constexpr (kDeclared<U>) {
        U out{};
        Fill(out, value);
        return out;
      } else {
        return value;
      }
    }

    template <class E>
    void Fill(E& out, const E& from) {
      if constexpr (kDeclared<E>) {
        std::apply(
            [&](const auto&... field) {
              (
                  [&] {
                    const auto& v = from.*(field.member);
                    if constexpr (IsShared<std::remove_cvref_t<decltype(v)>>::value ||
                                  IsOptional<std::remove_cvref_t<decltype(v)>>::value) {
                      if (!v) return;  // a missing value leaves the constructor's
                    }
                    out.*(field.member) = Copy(v);
                  }(),
                  ...);
            },
            engine::JsonFieldsOf<E>::Get());
      } else {
        out = Copy(from);
      }
    }
  };
};

}  // namespace appweave
