// The audio controller's cue clips: tone segments (ToneSpec) played back to back, built into one
// mono 44,100 Hz engine clip. Each segment fades in from and out to silence, so they join cleanly.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "app/ui/framework/ToneSpec.h"
#include "platform/engine/render/AudioClip.h"

namespace appweave::ui {

// The samples of every segment in order, without gaps, in a clip named name. Null when the
// segments hold no sample at all (an engine clip cannot be empty).
std::shared_ptr<engine::AudioClip> MakeToneClip(std::string name,
                                                std::span<const ToneSpec> segments);

}  // namespace appweave::ui
