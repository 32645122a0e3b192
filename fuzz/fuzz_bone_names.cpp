// Entry point for the bone-name functions, which take names from user files: name normalisation
// (BoneNameMatcher::NormalizeName), the mirror-name candidates (PoseMirrorNames), MatchCase and
// NameUtil::MakeUniqueNames. Input layout: the whole input is one name; its pieces between the
// bytes 0x0A are also a name list for MakeUniqueNames (the first piece is the reserved name) and
// the first two pieces the texts of a word swap and of MatchCase.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/avatar/BoneNameMatcher.h"
#include "app/avatar/NameText.h"
#include "app/avatar/NameUtil.h"
#include "app/avatar/PoseMirrorNames.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

void CheckCandidates(const appweave::NameSequence& sequence, const std::string& name,
                     std::size_t most) {
  std::size_t count = 0;
  for (const std::string& candidate : sequence) {
    Require(candidate != name, "a mirror candidate equals its name");
    Require(++count <= most, "more mirror candidates than swap steps");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);

  const std::string normalised = appweave::BoneNameMatcher::NormalizeName(name);
  Require(normalised.size() <= name.size() * 3 + 8, "normalised name grew without bound");
  for (char c : normalised) Require(!(c >= 'A' && c <= 'Z'), "normalised name holds a capital");

  // Two word swaps, two token swaps, sixteen letter swaps and one camel-case swap at most.
  CheckCandidates(appweave::PoseMirrorNames::MirrorCandidates(name), name, 21);

  std::vector<std::string> pieces;
  for (std::string_view piece : appweave::name_text::Split(name, '\n')) pieces.emplace_back(piece);
  const std::string& first = pieces[0];
  const std::string& second = pieces.size() > 1 ? pieces[1] : pieces[0];
  CheckCandidates(appweave::PoseMirrorNames::WordSwaps(name, first, second), name, 2);
  CheckCandidates(appweave::PoseMirrorNames::TokenSwaps(name, first, second), name, 2);
  const std::string matched = appweave::PoseMirrorNames::MatchCase(first, second);
  Require(first.empty() || !matched.empty(), "MatchCase lost its replacement");

  std::vector<std::string> names(pieces.begin() + 1, pieces.end());
  appweave::NameUtil::MakeUniqueNames(names, first);
  std::unordered_set<std::string> seen;
  for (const std::string& n : names) {
    Require(seen.insert(n).second, "MakeUniqueNames left two names equal");
    Require(n != first, "MakeUniqueNames left the reserved name");
  }
  return 0;
}
