/*
 * One function-local static holds the opener, empty until Set replaces it, so a reference from
 * Current sees later changes.
 */
#include "player/StudioOpener.h"

#include <utility>

namespace appweave::player {

namespace {
StudioOpener& Registered() {
  static StudioOpener opener;
  return opener;
}
}  // namespace

const StudioOpener& StudioOpeners::Current() { return Registered(); }

void StudioOpeners::Set(StudioOpener opener) { Registered() = std::move(opener); }

}  // namespace appweave::player
