/*
 * Turns the bytes of a VRM file into a scene plus a list of humanoid bones. Read parses the glTF
 * container, picks the format version from the extension present, reads the scene with the mirror
 * axis of that version, and then resolves the humanoid entries through AddBone. The scene has to
 * be read before the bones, because that step fills the table from glTF node numbers to scene node
 * indices. Structural failures throw, while a faulty humanoid entry is dropped on its own.
 */
#include "platform/vrm/VrmReader.h"

#include <nlohmann/json.hpp>

#include <cctype>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/GltfDocument.h"

namespace engine {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw ArgumentException("VRM: " + what); }

// Ordered, so that humanoid entries keep the file's order.
using Json = nlohmann::ordered_json;

void AddBone(VrmModel& model, const std::vector<int32_t>& nodeMap, std::string_view name, const Json& node) {
  if (!node.is_number_integer()) return;
  const auto gltfNode = node.get<int64_t>();
  // The sign is tested before the cast, which would turn a negative number into a huge index.
  if (gltfNode < 0 || static_cast<uint64_t>(gltfNode) >= nodeMap.size()) return;
  const int32_t index = nodeMap[static_cast<size_t>(gltfNode)];
  const auto bone = VrmReader::BoneOfName(name, model.version);
  // A negative entry in the table marks a glTF node with no counterpart in the scene.
  if (index < 0 || !bone) return;
  model.humanBones.push_back({*bone, index});
}

}  // namespace

std::optional<HumanBodyBones> VrmReader::BoneOfName(std::string_view name, int version) {
  if (name.empty()) return std::nullopt;
  std::string engineName(name);
  // The file writes "leftUpperArm", the engine "LeftUpperArm". The cast is needed because toupper
  // is undefined for negative char values.
  engineName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(engineName[0])));
  if (version >= 1) {
    // Version 1 counts the thumb from the metacarpal; the engine from its proximal bone.
    for (const char* side : {"Left", "Right"}) {
      const std::string s(side);
      // The thumb names shift by one joint: "leftThumbMetacarpal" gives LeftThumbProximal and
      // "leftThumbProximal" gives LeftThumbIntermediate. Without this the second would pass as the
      // engine's proximal bone; the distal name needs no change.
      if (engineName == s + "ThumbMetacarpal") return ParseHumanBodyBones(s + "ThumbProximal");
      if (engineName == s + "ThumbProximal") return ParseHumanBodyBones(s + "ThumbIntermediate");
    }
  }
  return ParseHumanBodyBones(engineName);
}

VrmModel VrmReader::Read(std::span<const uint8_t> bytes, const std::string& name) {
  const GltfDocument document = GltfDocument::Parse(bytes);
  Json extensions;
  try {
    // No extensions at all become an empty object, so such a file fails below for lacking a VRM
    // description, not as bad JSON.
    extensions = Json::parse(document.ExtensionsJson().empty() ? std::string("{}") : document.ExtensionsJson());
  } catch (const Json::exception& e) {
    Fail(std::string("extensions are not valid JSON: ") + e.what());
  }
  VrmModel model;
  const Json* humanBones = nullptr;
  // Tested first, so a file carrying both descriptions is read as version 1.
  if (extensions.is_object() && extensions.contains("VRMC_vrm")) {
    model.version = 1;
    const Json& vrm = extensions["VRMC_vrm"];
    if (vrm.is_object() && vrm.contains("humanoid") && vrm["humanoid"].is_object() && vrm["humanoid"].contains("humanBones")) {
      humanBones = &vrm["humanoid"]["humanBones"];
    }
  } else if (extensions.is_object() && extensions.contains("VRM")) {
    model.version = 0;
    const Json& vrm = extensions["VRM"];
    if (vrm.is_object() && vrm.contains("humanoid") && vrm["humanoid"].is_object() && vrm["humanoid"].contains("humanBones")) {
      humanBones = &vrm["humanoid"]["humanBones"];
    }
  } else {
    Fail("the file carries no VRM description");
  }
  if (document.SceneCount() == 0) Fail("the file holds no scene");
  std::vector<int32_t> nodeMap;
  model.scene = document.ReadScene(document.DefaultScene(), name, &nodeMap,
                                   model.version >= 1 ? Handedness::MirrorAxis::X : Handedness::MirrorAxis::Z);
  // A missing bone list is no error: the scene is returned with humanBones empty.
  if (humanBones == nullptr) return model;
  // Version 1 keys an object by bone name; version 0 lists entries that each hold their bone name.
  // A list of the wrong shape for its version yields no bones.
  if (model.version >= 1 && humanBones->is_object()) {
    for (const auto& [boneName, entry] : humanBones->items()) {
      if (entry.is_object() && entry.contains("node")) AddBone(model, nodeMap, boneName, entry["node"]);
    }
  } else if (model.version == 0 && humanBones->is_array()) {
    for (const Json& entry : *humanBones) {
      if (!entry.is_object() || !entry.contains("bone") || !entry["bone"].is_string() || !entry.contains("node")) continue;
      AddBone(model, nodeMap, entry["bone"].get<std::string>(), entry["node"]);
    }
  }
  return model;
}

VrmModel VrmReader::ReadFile(const std::string& path, const std::string& name) {
  return Read(GltfDocument::ReadFileBytes(path), name);
}

}  // namespace engine
