/*
 * Supplies the non-template helpers of the array code: index and length checks that throw, and
 * thin calls into the engine's log and random generator.
 */
#include "app/foundation/ArrayMathGeneric.h"

#include <string>

#include "app/foundation/ArrayMathQuery.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Random.h"

namespace appweave::ArrayMath::internal {

void LogInfo(const std::string& text) { engine::Debug::Log(text); }

// An empty array fails for every index. A caller can check a whole run of elements at once by
// passing the run's last index.
void CheckIndex(std::size_t index, std::size_t size) {
  if (index >= size) {
    throw IndexError("index " + std::to_string(index) + " is outside an array of " +
                     std::to_string(size) + " elements");
  }
}

std::size_t CheckedIndex(int64_t index, std::size_t size) {
  if (index < 0 || static_cast<uint64_t>(index) >= size) {
    throw IndexError("index " + std::to_string(index) + " is outside an array of " +
                     std::to_string(size) + " elements");
  }
  return static_cast<std::size_t>(index);
}

std::size_t CheckedLength(int64_t length) {
  if (length < 0) throw std::bad_array_new_length();
  return static_cast<std::size_t>(length);
}

// The engine's integer range excludes its upper bound, so for n > 0 the result is a valid index
// into n elements.
int32_t RandomIndex(int32_t n) { return engine::Random::Range(0, n); }
float RandomValue() { return engine::Random::value(); }

}  // namespace appweave::ArrayMath::internal
