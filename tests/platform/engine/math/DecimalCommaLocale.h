// Switches the C library's locale to one that writes a decimal comma, for tests that number
// texts do not depend on the process locale.
#pragma once

#include <clocale>

namespace engine::test_support {

// Sets LC_ALL to the first installed decimal-comma locale and returns its name; null (locale
// unchanged) when none is installed. Restore with std::setlocale(LC_ALL, "C").
inline const char* SetDecimalCommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) return name;
  }
  return nullptr;
}

}  // namespace engine::test_support
