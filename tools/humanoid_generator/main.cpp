// humanoid_generator: writes the test humanoid (the avatar tests' 55-bone figure, skinned and
// animated for a second) in every file kind the avatar import reads, for tests, fuzz seeds and
// people trying the import by hand.
//
//   humanoid_generator --out <dir>
//   humanoid_generator --seeds <dir>
//   humanoid_generator --detail <file.glb>
//   humanoid_generator --studio-clips <dir>
//   humanoid_generator --help
//
// Files in <dir>: humanoid.gltf, humanoid.glb, humanoid_vrm0.vrm, humanoid_vrm1.vrm,
// humanoid_anonymous.vrm, humanoid.fbx, humanoid.tqpk and humanoid.lmc1. With --seeds, the seed
// corpora of the avatar readers' fuzz entry points (one folder per entry point). With
// --studio-clips, the studio's two built-in looping clips (StudioClips.h). Exit status 0 on
// success (and for --help), 1 on a usage or write error.

#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>
#include <string>

#include "app/avatar/BinaryFile.h"
#include "tools/humanoid_generator/HumanoidFiles.h"
#include "tools/humanoid_generator/StudioClips.h"

int main(int argc, char** argv) {
  std::string out;
  std::string seeds;
  std::string detail;
  std::string studioClips;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf(
          "usage: %s --out <dir>\n"
          "Writes the test humanoid (55 bones, skinned, animated for one second) into <dir> as\n"
          "humanoid.gltf, humanoid.glb, humanoid_vrm0.vrm, humanoid_vrm1.vrm, humanoid_anonymous.vrm\n"
          "(bones named n<index>, found only through the humanoid description), humanoid.fbx,\n"
          "humanoid.tqpk (an avatar package) and humanoid.lmc1 (a looping clip).\n"
          "With --seeds <dir>, writes the seed corpora of the avatar readers' fuzz entry points\n"
          "(fuzz_avatar_file, fuzz_lmc1_clip, fuzz_avatar_package, fuzz_model_import) instead.\n"
          "With --detail <file.glb>, writes the detailed humanoid (rounded, about 20,000 triangles)\n"
          "as one binary glTF file.\n"
          "With --studio-clips <dir>, writes the studio's built-in clips studio_whole_body.lmc1 and\n"
          "studio_right_hand.lmc1.\n",
          argv[0]);
      return 0;
    }
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc) {
      seeds = argv[++i];
    } else if (std::strcmp(argv[i], "--detail") == 0 && i + 1 < argc) {
      detail = argv[++i];
    } else if (std::strcmp(argv[i], "--studio-clips") == 0 && i + 1 < argc) {
      studioClips = argv[++i];
    } else {
      std::fprintf(stderr, "humanoid_generator: unknown argument '%s'\nusage: %s --out <dir>\n", argv[i], argv[0]);
      return 1;
    }
  }
  if (out.empty() && seeds.empty() && detail.empty() && studioClips.empty()) {
    std::fprintf(stderr, "humanoid_generator: --out <dir> is required\nusage: %s --out <dir>\n", argv[0]);
    return 1;
  }
  try {
    if (!studioClips.empty()) {
      std::printf("%s\n", appweave::synth::WriteStudioClips(studioClips).c_str());
      if (out.empty() && seeds.empty() && detail.empty()) return 0;
    }
    if (!detail.empty()) {
      appweave::synth::HumanoidOptions options;
      options.detailed = true;
      const std::vector<uint8_t> glb = appweave::synth::HumanoidGltf(appweave::synth::BuildHumanoidModel(options), true);
      appweave::BinaryFile::Write(detail, glb);
      std::printf("%s\n", detail.c_str());
      if (out.empty() && seeds.empty()) return 0;
    }
    if (!seeds.empty()) {
      appweave::synth::WriteFuzzSeeds(seeds);
      if (out.empty()) return 0;
    }
    const appweave::synth::GeneratedFiles files = appweave::synth::WriteAll(out);
    for (const std::string* path : {&files.gltf, &files.glb, &files.vrm0, &files.vrm1, &files.vrmAnonymous, &files.fbx,
                                    &files.package, &files.clip}) {
      std::printf("%s\n", path->c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "humanoid_generator: %s\n", e.what());
    return 1;
  }
  return 0;
}
