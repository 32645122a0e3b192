// `AvatarPackageManifest`: the optional manifest of an avatar package: after the bytes "UMOD", an
// i64 (ignored), number1, an i32 (ignored), number2 and seven length-prefixed texts. Values
// before reading (and when the entry is not a manifest): 0, -1 and the default text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/avatar/AvatarLiterals.h"

namespace appweave {

struct AvatarPackageManifest {
  int32_t number1 = 0;
  int32_t number2 = -1;
  std::array<std::string, 7> texts = {std::string(AvatarLiterals::kDefaultText), std::string(AvatarLiterals::kDefaultText),
                                      std::string(AvatarLiterals::kDefaultText), std::string(AvatarLiterals::kDefaultText),
                                      std::string(AvatarLiterals::kDefaultText), std::string(AvatarLiterals::kDefaultText),
                                      std::string(AvatarLiterals::kDefaultText)};

  // text1 ... text7.
  const std::string& Text(int number) const { return texts[static_cast<size_t>(number - 1)]; }
  // "<text4> <text5> (format <number2>, engine <text2>, by <text1>, <text3>, <text7>)".
  std::string ToString() const;
};

}  // namespace appweave
