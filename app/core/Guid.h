// `Guid`: new random identifiers (version 4) in their default text form,
// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower-case. Thread-safe.
#pragma once

#include <string>

namespace appweave::Guid {

// A new identifier from the system's random source.
std::string NewText();
// The 32 hex digits without separators ("N" form).
std::string NewCompactText();

}  // namespace appweave::Guid
