// Entry point for the start page's release-list reader: the input is a release-list reply given
// to UpdateChoice::ReadReleaseList, and what it reads goes through the update choice for a running
// release 2.3.1. The reader answers an array or nothing; the entries are never the running
// version, come in ascending order, and an offer is one of them, newer, of another major number.
#include <cstdint>
#include <string_view>

#include "app/ui/pages/UpdateChoice.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto records = appweave::ui::UpdateChoice::ReadReleaseList(text);
  if (!records) return 0;
  Require(records->size() <= size, "more records than bytes");
  const auto choice = appweave::ui::UpdateChoice::Build(*records, "2.3.1");
  const auto& entries = choice.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Require(choice.IsDifferentFromInstalled(entries[i]), "the running version is an entry");
    Require(entries[i].Record.Enabled, "a disabled release is an entry");
    if (i > 0) Require(entries[i - 1].Version.CompareTo(entries[i].Version) <= 0, "entries out of order");
  }
  if (const auto offer = choice.FindLatestUpdate(true)) {
    Require(choice.IsNewerThanInstalled(*offer) && choice.HasOtherMajor(*offer), "an offer that is no upgrade");
  }
  return 0;
}
