#pragma once
// How a type tells JsonUtility which members it serialises, in order, once per type:
//
//   struct TakeInfo {
//     std::string name;
//     int frames = 0;
//     std::vector<float> marks;
//     static constexpr auto JsonFields() {
//       return std::tuple{engine::JsonField("name", &TakeInfo::name),
//                         engine::JsonField("frames", &TakeInfo::frames),
//                         engine::JsonField("marks", &TakeInfo::marks)};
//     }
//   };
//
// A type that cannot hold the declaration (one of another module) specialises JsonFieldsOf.
// Members may be bool, integers, float, double, enums (as their number), std::string, another
// declared type, std::vector / std::array of those, or std::optional / std::shared_ptr of those
// (an optional part: empty is written as null, see JsonUtility.h).

#include <tuple>
#include <type_traits>

namespace engine {

template <class Owner, class Member>
struct JsonField {
  // A constructor rather than aggregate initialisation, so that JsonField("x", &T::x) also builds
  // with compilers that lack parenthesised aggregate initialisation.
  constexpr JsonField(const char* fieldName, Member Owner::*fieldMember)
      : name(fieldName), member(fieldMember) {}

  const char* name;
  Member Owner::*member;
};

template <class Owner, class Member>
JsonField(const char*, Member Owner::*) -> JsonField<Owner, Member>;

// The field list of T; by default T::JsonFields().
template <class T>
struct JsonFieldsOf {
  static constexpr auto Get() { return T::JsonFields(); }
};

template <class T>
concept JsonObject = requires { JsonFieldsOf<std::remove_cv_t<T>>::Get(); };

}  // namespace engine
