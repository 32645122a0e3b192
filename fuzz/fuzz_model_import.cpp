// Entry point for the model readers of the avatar import: assimp's (ModelFileReader, every format
// it reads), the VRM reader (the engine's glTF reader and the humanoid description) and the FBX
// read side. Input layout: byte 0 selects the kind (modulo 5: 0 glTF text, 1 GLB, 2 FBX, 3 OBJ,
// 4 VRM), the rest is the file. Any input gives a validated model scene or an ArgumentException.
// Crashes inside assimp itself are listed in fuzz/README.md.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/engine/base/EngineException.h"
#include "platform/fbx/FbxScene.h"
#include "platform/modelimport/ModelFileReader.h"
#include "platform/vrm/VrmReader.h"

using fuzz_support::Require;

// assimp's glTF reader leaks a buffer on some malformed files (see README); only leaks reached
// through libassimp are not reported, ours still are.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned kind = data[0] % 5;
  static fuzz_support::ScratchFile files[] = {fuzz_support::ScratchFile("model.gltf"), fuzz_support::ScratchFile("model.glb"),
                                              fuzz_support::ScratchFile("model.fbx"), fuzz_support::ScratchFile("model.obj"),
                                              fuzz_support::ScratchFile("model.vrm")};
  try {
    if (kind == 4) {
      const engine::VrmModel model = engine::VrmReader::Read({data + 1, size - 1}, "fuzz");
      for (const auto& human : model.humanBones) {
        Require(human.node >= 0 && static_cast<std::size_t>(human.node) < model.scene.nodes.size(), "humanoid node outside the scene");
      }
      return 0;
    }
    const std::string& path = files[kind].Path();
    fuzz_support::WriteFile(path, data + 1, size - 1);
    const engine::ModelScene scene = engine::ModelFileReader::Read(path, "fuzz");
    scene.Validate();  // the reader validated already; a second check must agree
    if (kind == 2) {
      const auto manager = engine::FbxManager::Create();
      const auto importer = engine::FbxImporter::Create(*manager, "fuzz");
      const auto fbx = engine::FbxScene::Create(*manager, "fuzz");
      if (importer->Initialize(path) && importer->Import(*fbx)) Require(fbx->GetMemberCount() >= 1, "an imported scene has a root");
    }
  } catch (const engine::ArgumentException&) {
  }
  return 0;
}
