#pragma once
// Writes an audio clip as a 16-bit PCM WAV file (values clamped to [-1, 1]), so a cue built in
// memory can be listened to with any player.

#include <string>

#include "platform/engine/render/AudioClip.h"

namespace engine {

// Writes clip to path (replacing it). Returns false, with an error in the log, when the file
// cannot be written.
bool WriteWavFile(const AudioClip& clip, const std::string& path);

}  // namespace engine
