/*
 * Gives each new descriptor its Id, asking the application core when one is installed and
 * otherwise making a random GUID.
 */
#include "app/avatar/AvatarDescriptor.h"

#include <cstdio>
#include <random>

#include "app/avatar/seams/AppCoreSeam.h"

namespace appweave {

namespace {

// A random (version 4) GUID in its default text form.
std::string RandomGuid() {
  std::random_device device;
  std::mt19937_64 engine(static_cast<uint64_t>(device()) << 32 | device());
  // The masks fix the version and variant bits, so the third group starts with 4 and the fourth
  // with 8, 9, a or b.
  const uint64_t high = (engine() & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  const uint64_t low = (engine() & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  // 32 hex digits, 4 hyphens and the terminator.
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
  return text;
}

}  // namespace

AvatarDescriptor::AvatarDescriptor()
    : Id(AppCoreSeam::IsInstalled() ? AppCoreSeam::Get().NewIdentifier() : RandomGuid()) {}

}  // namespace appweave
