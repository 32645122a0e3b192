#include "platform/engine/math/MathLog.h"

#include <atomic>
#include <cstdio>

namespace engine {
namespace {

void WriteToStandardError(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

// The one piece of mutable state in the math module: where its messages go.
std::atomic<MathLogSink> gSink{&WriteToStandardError};

}  // namespace

MathLogSink SetMathLogSink(MathLogSink sink) {
  return gSink.exchange(sink != nullptr ? sink : &WriteToStandardError);
}

void MathLog(std::string_view message) { gSink.load()(message); }

}  // namespace engine
