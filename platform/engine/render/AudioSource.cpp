/*
 * Records play and stop requests, and writes one-shot clips to disk while a folder is set. The
 * folder and the file counter are shared by all sources, whereas the history and the one-shot
 * count belong to each source.
 */
#include "platform/engine/render/AudioSource.h"

#include "platform/engine/render/WavFile.h"

namespace engine {

namespace {

struct DumpState {
  std::string folder;
  std::int64_t count = 0;
};

DumpState& Dump() {
  static DumpState state;
  return state;
}

// Clip names become part of a file name: anything but letters, digits, '-' and '_' is replaced.
std::string SafeClipName(const std::string& name) {
  std::string safe;
  // Works byte by byte, so a multi-byte UTF-8 character becomes several underscores, and only the
  // first 64 bytes count.
  for (const char c : name.substr(0, 64)) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    safe += keep ? c : '_';
  }
  return safe.empty() ? std::string("clip") : safe;
}

}  // namespace

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  if (!clip) return;
  ++oneShotCount_;
  DumpState& dump = Dump();
  if (!dump.folder.empty()) {
    // The first clip after setting a folder, if named "Door open", goes to 1-Door_open.wav. This
    // has to come before clip is moved into the record below.
    WriteWavFile(*clip, dump.folder + "/" + std::to_string(++dump.count) + "-" +
                            SafeClipName(clip->name()) + ".wav");
  }
  Record(Play{std::move(clip), volumeScale, false});
}

void AudioSource::Stop() { Record(Play{nullptr, 1.0f, true}); }

void AudioSource::Record(Play play) {
  if (plays_.size() >= kMaxRecordedPlays) plays_.erase(plays_.begin());
  plays_.push_back(std::move(play));
}

std::string AudioSource::SetDumpFolder(std::string folder) {
  Dump().count = 0;
  return std::exchange(Dump().folder, std::move(folder));
}

}  // namespace engine
