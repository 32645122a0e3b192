#include "app/avatar/NameUtil.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "app/avatar/data/BoneNameLiterals.h"

namespace appweave {

namespace lit = BoneNameLiterals;

void NameUtil::MakeUniqueNames(std::vector<std::string>& names, std::string_view reserved) {
  // Sanitising first: making names unique and then sanitising them could merge two of them
  // again ("ns:Hips" and "Hips" both become "Hips").
  for (std::string& name : names) {
    name = SanitizeName(name);
    std::replace(name.begin(), name.end(), ' ', '-');
  }
  std::unordered_set<std::string> taken;
  std::uint64_t counter = 1;
  // The first candidate `stem` + counter that is neither taken nor the reserved name; the
  // counter moves past every try.
  const auto nextFree = [&](std::string_view stem) {
    for (;;) {
      std::string candidate = std::string(stem) + std::to_string(counter++);
      if (!taken.contains(candidate) && candidate != reserved) return candidate;
    }
  };
  for (std::string& name : names) {
    if (name == lit::kPlaceholderName) name = nextFree(lit::kGeneratedNamePrefix);
    if (taken.contains(name) || name == reserved) name = nextFree(name);
    taken.insert(name);
  }
}

std::string NameUtil::SanitizeName(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  std::string out(colon == std::string_view::npos ? name : name.substr(colon + 1));
  for (char& c : out) {
    if (std::find(lit::kUnsafeNameCharacters.begin(), lit::kUnsafeNameCharacters.end(), c) !=
        lit::kUnsafeNameCharacters.end()) {
      c = '_';
    }
  }
  return out;
}

}  // namespace appweave
