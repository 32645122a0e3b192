/*
 * Checks audio without a sound device, by looking at what is stored and written. Clips are built
 * in memory and their samples compared, one is written as a WAV file and read back byte by byte,
 * and a source's calls are checked through its play list and the files it dumps. The dump folder
 * is static state shared by sources, so the test using it puts the old value back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/AudioClip.h"
#include "platform/engine/render/AudioSource.h"
#include "platform/engine/render/WavFile.h"

namespace engine {
namespace {

// Binary mode keeps line-ending translation from altering the bytes. A file that cannot be opened
// yields an empty vector, which the callers' size check catches.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads a little-endian value; the caller must ensure four bytes from at. The top byte is widened
// first because shifting a promoted int by 24 could reach the sign bit.
std::uint32_t U32At(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

TEST(AudioClipTest, CreateHoldsSilenceAndSetDataFillsFromTheOffsetWithinBounds) {
  auto clip = AudioClip::Create("cue", 4, 2, 44100, false);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples(), 4);
  EXPECT_EQ(clip->data().size(), 8u);
  const std::vector<float> pair = {0.5f, -0.5f, 0.25f, -0.25f};
  // The offset counts frames, not floats: with two channels frame 1 starts at index 2, so the four
  // values fill indexes 2 to 5.
  EXPECT_TRUE(clip->SetData(pair, 1));  // frames 1 and 2
  const std::vector<float> expected = {0, 0, 0.5f, -0.5f, 0.25f, -0.25f, 0, 0};
  EXPECT_EQ(std::vector<float>(clip->data().begin(), clip->data().end()), expected);
  // Too long for the space left, or a negative offset: refused, nothing written.
  EXPECT_FALSE(clip->SetData(pair, 3));
  EXPECT_FALSE(clip->SetData(pair, -1));
  EXPECT_EQ(std::vector<float>(clip->data().begin(), clip->data().end()), expected);

  // Unusable sizes give null instead of an empty clip: no frames, 16 billion samples in total, or
  // a rate of zero.
  EXPECT_EQ(AudioClip::Create("empty", 0, 1, 44100, false), nullptr);
  EXPECT_EQ(AudioClip::Create("huge", 2'000'000'000, 8, 44100, false), nullptr);
  EXPECT_EQ(AudioClip::Create("no rate", 10, 1, 0, false), nullptr);
}

TEST(AudioClipTest, TheWavDumpIsSixteenBitPcmWithClampedValues) {
  auto clip = AudioClip::Create("cue", 3, 1, 44100, false);
  ASSERT_NE(clip, nullptr);
  clip->SetData(std::vector<float>{1.0f, -2.0f, 0.5f}, 0);
  const auto path = std::filesystem::temp_directory_path() / "audio-clip-test.wav";
  ASSERT_TRUE(WriteWavFile(*clip, path.string()));
  const auto bytes = ReadBytes(path);
  // Removed before the assertions, since a failing ASSERT returns at once and would leave the file
  // behind.
  std::filesystem::remove(path);
  // A 44-byte header, then three mono samples of two bytes. The RIFF size at offset 4 leaves out
  // its own first 8 bytes, hence 50 - 8 = 42.
  ASSERT_EQ(bytes.size(), 44u + 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(U32At(bytes, 4), 42u);
  EXPECT_EQ(U32At(bytes, 24), 44100u);
  EXPECT_EQ(U32At(bytes, 40), 6u);
  // 32767, -32767 (clamped from -2), 16384 (0.5 × 32767 rounded).
  const std::vector<unsigned char> pcm = {0xff, 0x7f, 0x01, 0x80, 0x00, 0x40};
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 44, bytes.end()), pcm);
}

TEST(AudioClipTest, ASourceRecordsOneShotsAndStopsAndDumpsEachOneShot) {
  const auto folder = std::filesystem::temp_directory_path() / "audio-source-dump-test";
  // Leftovers from an earlier run would upset the file count below.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string before = AudioSource::SetDumpFolder(folder.string());

  auto object = GameObject::Create("speaker");
  auto source = object->AddComponent<AudioSource>();
  std::shared_ptr<const AudioClip> tick = AudioClip::Create("tick/../x", 10, 1, 44100, false);
  source->PlayOneShot(tick, 0.5f);
  source->PlayOneShot(nullptr);
  source->Stop();
  source->PlayOneShot(tick);
  // Restored before the first ASSERT, so that a failure cannot leave other tests dumping here.
  AudioSource::SetDumpFolder(before);

  // The null clip left no entry, while the stop has one of its own without a clip. Only the two
  // real one-shots are counted and numbered in the file names.
  ASSERT_EQ(source->plays().size(), 3u);
  EXPECT_EQ(source->plays()[0].clip, tick);
  EXPECT_FLOAT_EQ(source->plays()[0].volumeScale, 0.5f);
  EXPECT_TRUE(source->plays()[1].stop);
  EXPECT_EQ(source->plays()[1].clip, nullptr);
  EXPECT_EQ(source->plays()[2].clip, tick);
  EXPECT_EQ(source->oneShotCount(), 2);
  // The clip's name cannot lead the dump out of its folder.
  EXPECT_TRUE(std::filesystem::exists(folder / "1-tick____x.wav"));
  EXPECT_TRUE(std::filesystem::exists(folder / "2-tick____x.wav"));
  // Exactly two files: neither the null clip nor the stop wrote one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            2);
  Object::DestroyImmediate(object);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
