#pragma once
// The math module's replaceable log hook.
//
// A few operations report a misuse the way the engine does (LookRotation of a zero vector) without
// failing. The math module sits below the runtime and its Debug log, so it calls this hook instead;
// the runtime installs its own sink at start-up and tests capture messages through it. The default
// sink writes the message and a newline to standard error. Setting and calling are thread-safe.

#include <string_view>

namespace engine {

// Receives one information-level message without a trailing newline.
using MathLogSink = void (*)(std::string_view message);

// Installs sink; nullptr restores the default. Returns the previous sink (never nullptr).
MathLogSink SetMathLogSink(MathLogSink sink);

// Sends message to the current sink.
void MathLog(std::string_view message);

}  // namespace engine
