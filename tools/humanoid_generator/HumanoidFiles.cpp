/*
 * Turns a HumanoidModel into each output format and writes the results to disk. The glTF, GLB, VRM
 * and package bundle outputs go through WriteGltf with different options, while the clip and the
 * avatar file have their own encoders. These functions return bytes or plain contents, and
 * WriteAll and WriteFuzzSeeds build the models and store what comes back. FBX is the exception: it
 * is converted from a GLB that must already be on disk.
 */
#include "tools/humanoid_generator/HumanoidFiles.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/avatar/AvatarFileWriter.h"
#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/BinaryFile.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonLiterals.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/render/ModelSceneBuilder.h"
#include "tools/humanoid_generator/GltfWriter.h"

namespace appweave::synth {

namespace {

// The humanoid description's name of an engine humanoid bone: the member name in lower camel
// case; version 1 counts the thumb from its metacarpal.
std::string VrmBoneName(engine::HumanBodyBones bone, int version) {
  std::string name(engine::HumanBodyBonesName(bone));
  // For version 1, LeftThumbProximal ends up as leftThumbMetacarpal and LeftThumbIntermediate as
  // leftThumbProximal. Version 0 keeps the engine's thumb names and only lowers the first letter.
  if (version >= 1) {
    for (const std::string side : {"Left", "Right"}) {
      if (name == side + "ThumbProximal") {
        name = side + "ThumbMetacarpal";
      } else if (name == side + "ThumbIntermediate") {
        name = side + "ThumbProximal";
      }
    }
  }
  // The cast to unsigned char matters because std::tolower is undefined for negative char values.
  name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return name;
}

// Builds the top-level extensions object that HumanoidVrm hands to WriteGltf. The node numbers are
// indices into model.scene.nodes, so they hold only if the same scene is written and its node
// order is kept.
std::string VrmExtensions(const HumanoidModel& model, int version) {
  // Version 1 keys the bones by name in an object, version 0 lists them as array entries that
  // carry their name. An ordered_json keeps insertion order, so the bones come out in skeleton
  // order.
  nlohmann::ordered_json bones = version >= 1 ? nlohmann::ordered_json::object() : nlohmann::ordered_json::array();
  for (int32_t bone = 0; bone < SkeletonDefinition::Count; ++bone) {
    const int32_t human = SkeletonLiterals::kHumanBoneOfSkeletonBone[static_cast<size_t>(bone)];
    // A negative entry marks a skeleton bone without a humanoid counterpart, which the description
    // leaves out.
    if (human < 0) continue;
    const std::string name = VrmBoneName(static_cast<engine::HumanBodyBones>(human), version);
    const int32_t node = model.nodeOfBone[static_cast<size_t>(bone)];
    if (version >= 1) {
      bones[name] = {{"node", node}};
    } else {
      bones.push_back({{"bone", name}, {"node", node}, {"useDefaultValues", true}});
    }
  }
  nlohmann::ordered_json extensions;
  if (version >= 1) {
    // This key has to match the name HumanoidVrm puts into extensionsUsed for the same version.
    extensions["VRMC_vrm"] = {{"specVersion", "1.0"},
                              {"meta", {{"name", model.scene.name}, {"authors", {"humanoid_generator"}}}},
                              {"humanoid", {{"humanBones", bones}}}};
  } else {
    extensions["VRM"] = {{"exporterVersion", "humanoid_generator"},
                         {"specVersion", "0.0"},
                         {"meta", {{"title", model.scene.name}}},
                         {"humanoid", {{"humanBones", bones}}}};
  }
  return extensions.dump();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) { BinaryFile::Write(path, bytes); }

// Every length in the scene times factor (node offsets, vertices, bind pose offsets, position
// keys); key times into seconds at one tick a second.
void ToCentimetresAndSeconds(aiScene& scene, float factor) {
  // Walks the node tree with an explicit stack instead of recursion. The order of the visits does
  // not matter, since each node's own matrix is scaled independently of its parent's.
  std::vector<aiNode*> stack{scene.mRootNode};
  while (!stack.empty()) {
    aiNode* node = stack.back();
    stack.pop_back();
    // In assimp's matrices a4, b4 and c4 hold the translation. Rotation and scale stay as they
    // are: with factor 100 an offset of 0.9 becomes 90, and nothing is scaled twice down the
    // hierarchy.
    node->mTransformation.a4 *= factor;
    node->mTransformation.b4 *= factor;
    node->mTransformation.c4 *= factor;
    for (unsigned c = 0; c < node->mNumChildren; ++c) stack.push_back(node->mChildren[c]);
  }
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    aiMesh* mesh = scene.mMeshes[m];
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) mesh->mVertices[v] *= factor;
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
      // The offset matrix takes a vertex from mesh space into bone space. With the vertices
      // scaled, its translation must grow by the same factor, or the skin would come apart from
      // the skeleton.
      aiMatrix4x4& offset = mesh->mBones[b]->mOffsetMatrix;
      offset.a4 *= factor;
      offset.b4 *= factor;
      offset.c4 *= factor;
    }
  }
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    aiAnimation* animation = scene.mAnimations[a];
    // assimp leaves the rate at 0 when a file gives none, and 25 then stands in, which also avoids
    // a division by zero. At 1000 ticks a second, a key at 500 lands at 0.5 seconds.
    const double ticks = animation->mTicksPerSecond > 0.0 ? animation->mTicksPerSecond : 25.0;
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
      aiNodeAnim* channel = animation->mChannels[c];
      for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) {
        channel->mPositionKeys[k].mTime /= ticks;
        channel->mPositionKeys[k].mValue *= factor;
      }
      // Rotations and scales have no length in them, so only their times change.
      for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) channel->mRotationKeys[k].mTime /= ticks;
      for (unsigned k = 0; k < channel->mNumScalingKeys; ++k) channel->mScalingKeys[k].mTime /= ticks;
    }
    // The duration is divided by the same ticks as the keys, so that the clip still ends where its
    // last key does.
    animation->mDuration /= ticks;
    animation->mTicksPerSecond = 1.0;
  }
}

// Gives the model named modelName a null node attribute, as modelling tools write an armature.
std::string MarkNullNode(const std::string& text, const std::string& modelName) {
  // Works on the exported text alone: finds the model's header, reads its id, then adds a node
  // attribute object and a connection that ties it to that id. Throws when the model or either
  // section is missing.
  const std::string header = "\"Model::" + modelName + "\", \"Null\"";
  const size_t at = text.find(header);
  if (at == std::string::npos) throw std::runtime_error("FBX: no model '" + modelName + "' to mark");
  // Steps back to the start of the model's record and past the seven characters of the label, then
  // reads up to the comma. From Model: 123, "Model::Armature", "Null" this yields 123. The name
  // itself is not mistaken for the label, because it has a second colon where the label has a
  // space.
  const size_t idStart = text.rfind("Model: ", at) + 7;
  const std::string id = text.substr(idStart, text.find(',', idStart) - idStart);
  std::string out = text;
  // The id must differ from the ids the exporter gave its objects, since connections refer to
  // objects by id alone.
  const std::string attributeId = "1999999";
  const size_t objects = out.find("Objects:  {");
  if (objects == std::string::npos) throw std::runtime_error("FBX: no objects section");
  out.insert(out.find('\n', objects) + 1, "\tNodeAttribute: " + attributeId + ", \"NodeAttribute::\", \"Null\" {\n\t\tTypeFlags: \"Null\"\n\t}\n");
  // Searched in out after the first insertion, because that insertion shifts what follows it and
  // an offset taken from text would be stale.
  const size_t connections = out.find("Connections:  {");
  if (connections == std::string::npos) throw std::runtime_error("FBX: no connections section");
  // An OO connection names the child first and the parent second, so the attribute hangs below the
  // model.
  out.insert(out.find('\n', connections) + 1, "\tC: \"OO\"," + attributeId + "," + id + "\n");
  return out;
}

}  // namespace

std::vector<uint8_t> HumanoidGltf(const HumanoidModel& model, bool binary) {
  GltfWriteOptions options;
  options.binary = binary;
  return WriteGltf(model.scene, options);
}

// The version picks the mirror axis, the description's layout and the extension name together.
// Mixing them would give a model that faces the wrong way for its declared format.
std::vector<uint8_t> HumanoidVrm(const HumanoidModel& model, int version) {
  GltfWriteOptions options;
  options.mirror = version >= 1 ? engine::Handedness::MirrorAxis::X : engine::Handedness::MirrorAxis::Z;
  options.extensionsJson = VrmExtensions(model, version);
  options.extensionsUsed = {version >= 1 ? "VRMC_vrm" : "VRM"};
  return WriteGltf(model.scene, options);
}

void WriteHumanoidFbx(const std::string& glbPath, const std::string& fbxPath) {
  Assimp::Importer importer;
  const aiScene* read = importer.ReadFile(glbPath, 0);
  if (read == nullptr) throw std::runtime_error(std::string("FBX: the GLB cannot be read: ") + importer.GetErrorString());
  // Takes ownership away from the importer, which otherwise holds the scene and exposes it only as
  // const. From here this function has to delete it on each way out.
  aiScene* scene = importer.GetOrphanedScene();
  ToCentimetresAndSeconds(*scene, 100.0f);
  Assimp::Exporter exporter;
  // The id fbxa selects the text form of FBX, which MarkNullNode needs in order to search and edit
  // it.
  const aiExportDataBlob* blob = exporter.ExportToBlob(scene, "fbxa");
  if (blob == nullptr) {
    delete scene;
    throw std::runtime_error(std::string("FBX: export failed: ") + exporter.GetErrorString());
  }
  // The blob belongs to the exporter, so its bytes are copied out. The length is passed along
  // rather than relying on a terminator.
  const std::string text(static_cast<const char*>(blob->data), blob->size);
  delete scene;
  // BoneName gives the Entity bone this name whatever the naming options are, so the search also
  // works for a model with meaningless names.
  const std::string marked = MarkNullNode(text, "Armature");
  WriteBytes(fbxPath, {marked.begin(), marked.end()});
}

AvatarPackageContents HumanoidPackage(const HumanoidModel& model) {
  // Works on a copy, so the added components stay out of the other files made from the same model.
  engine::ModelScene prefab = model.scene;
  const auto node = [&](int32_t bone) -> engine::ModelNode& {
    return prefab.nodes[static_cast<size_t>(model.nodeOfBone[static_cast<size_t>(bone)])];
  };
  node(SkeletonDefinition::Entity).components = {"Animator", "AnimationSequence"};
  node(SkeletonDefinition::Hips).components = {"BoxCollider", "Rigidbody"};
  node(SkeletonDefinition::Head).components = {"Light", "AudioSource", "Camera"};
  node(SkeletonDefinition::RightHand).components = {"ParticleSystem"};
  // Relies on BuildHumanoidModel placing the Body node first.
  prefab.nodes.front().components = {"Cloth"};  // Body
  GltfWriteOptions options;
  // The lower-case spelling of kPackageAssetName, which the index below lists in mixed case.
  // Matching the two therefore has to ignore case.
  options.sceneName = "assets/humanoid/avatar.prefab";
  AvatarPackageContents contents;
  AvatarPackageManifest manifest;
  manifest.number1 = 1;
  manifest.number2 = 7;
  manifest.texts = {"humanoid_generator", "2022.3", "test avatar", "Humanoid", "synthetic", "", "1.0"};
  contents.manifest = manifest;
  contents.index = AvatarPackageWriter::EncodeIndex("humanoid", {"Assets/Humanoid/Textures/skin.png", kPackageAssetName});
  contents.bundle = WriteGltf(prefab, options);
  return contents;
}

// Samples the same motion functions as the model's own animation, so clip and model can be
// compared bone by bone.
LoopingMotionClip HumanoidClip(const HumanoidModel& model) {
  LoopingMotionClip clip;
  clip.frameInterval = 1.0f / 30.0f;
  clip.frameCount = 30;
  for (int32_t bone : {SkeletonDefinition::Hips, SkeletonDefinition::Spine1, SkeletonDefinition::RightArm,
                       SkeletonDefinition::RightForeArm, SkeletonDefinition::LeftArm}) {
    LoopingMotionTrack track;
    track.name = model.scene.nodes[static_cast<size_t>(model.nodeOfBone[static_cast<size_t>(bone)])].name;
    // The standard skeleton name, which does not change when the model's nodes are named in
    // another style.
    track.altName = std::string(SkeletonDefinition::BoneNames[static_cast<size_t>(bone)]);
    // Runs to frameCount inclusive: 30 intervals need 31 samples. The motion repeats after one
    // second, so the last sample at t = 1 equals the first up to rounding and the loop closes.
    for (int32_t k = 0; k <= clip.frameCount; ++k) {
      const float t = static_cast<float>(k) * clip.frameInterval;
      track.rotations.push_back(AnimatedRotation(bone, t));
      // Only the hips move, so the other tracks keep an empty position list. The value is the full
      // T-pose position plus the bob, not an offset from the parent as in the model's animation.
      if (bone == SkeletonDefinition::Hips) track.positions.push_back(AnimatedHipsPosition(t));
    }
    clip.tracks.push_back(std::move(track));
  }
  return clip;
}

std::vector<uint8_t> HumanoidAvatarFile(const HumanoidModel& model) {
  const engine::Ref<engine::GameObject> root = engine::ModelSceneBuilder::Build(model.scene);
  const auto rig = root->AddComponent<RestPoseSolver>();
  const bool captured = rig->ComputeRestPose();
  // A failed capture or an extraction without a result both lead to empty bytes, which are
  // reported only after the clean-up below.
  const std::optional<AvatarFileData> data = captured ? AvatarFileWriter::ExtractFromRenderer(rig) : std::nullopt;
  std::vector<uint8_t> bytes = data ? AvatarFileWriter::Encode(*data) : std::vector<uint8_t>{};
  // The object tree is destroyed before the check, so the failure path does not leave it behind.
  // By now the data has been encoded and the tree is no longer needed.
  engine::Object::DestroyImmediate(root);
  if (bytes.empty()) throw std::runtime_error("the humanoid's avatar file cannot be made");
  return bytes;
}

void WriteFuzzSeeds(const std::string& dir) {
  const HumanoidModel model = BuildHumanoidModel();
  // Creates the folder as a side effect and returns its path with a trailing slash, ready for a
  // file name.
  const auto folder = [&](const char* name) {
    std::filesystem::create_directories(dir + "/" + name);
    return dir + "/" + name + "/";
  };
  WriteBytes(folder("fuzz_avatar_file") + "humanoid.tqav", HumanoidAvatarFile(model));
  WriteBytes(folder("fuzz_lmc1_clip") + "humanoid.lmc1", LoopingMotionClip::Encode(HumanoidClip(model)));
  WriteBytes(folder("fuzz_avatar_package") + "humanoid.tqpk", AvatarPackageWriter::Encode(HumanoidPackage(model)));
  const std::string models = folder("fuzz_model_import");
  // Puts the selector byte in front of the file's bytes: 0 for glTF text, 1 for GLB, 2 for FBX, 3
  // for OBJ and 4 for both VRM versions.
  const auto withKind = [](uint8_t kind, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), kind);
    return bytes;
  };
  WriteBytes(models + "humanoid_gltf", withKind(0, HumanoidGltf(model, false)));
  WriteBytes(models + "humanoid_glb", withKind(1, HumanoidGltf(model, true)));
  WriteBytes(models + "humanoid_vrm0", withKind(4, HumanoidVrm(model, 0)));
  WriteBytes(models + "humanoid_vrm1", withKind(4, HumanoidVrm(model, 1)));
  // The FBX conversion reads and writes real files, so it goes through two scratch files in the
  // same folder.
  const std::string glb = models + "scratch.glb";
  WriteBytes(glb, HumanoidGltf(model, true));
  WriteHumanoidFbx(glb, models + "scratch.fbx");
  WriteBytes(models + "humanoid_fbx", withKind(2, BinaryFile::Read(models + "scratch.fbx", 1u << 30, "FBX")));
  // The scratch files have no selector byte and must not stay in the corpus as inputs.
  std::filesystem::remove(glb);
  std::filesystem::remove(models + "scratch.fbx");
  const std::string obj = "o Quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
  WriteBytes(models + "quad_obj", withKind(3, std::vector<uint8_t>(obj.begin(), obj.end())));
}

// Writes the files one after another. An exception part-way leaves the earlier ones in place.
GeneratedFiles WriteAll(const std::string& dir) {
  std::filesystem::create_directories(dir);
  GeneratedFiles files;
  const auto at = [&](const char* name) { return dir + "/" + name; };
  const HumanoidModel model = BuildHumanoidModel();
  HumanoidOptions anonymous;
  anonymous.meaninglessNames = true;
  const HumanoidModel anonymousModel = BuildHumanoidModel(anonymous);

  files.gltf = at("humanoid.gltf");
  WriteBytes(files.gltf, HumanoidGltf(model, false));
  files.glb = at("humanoid.glb");
  WriteBytes(files.glb, HumanoidGltf(model, true));
  files.vrm0 = at("humanoid_vrm0.vrm");
  WriteBytes(files.vrm0, HumanoidVrm(model, 0));
  files.vrm1 = at("humanoid_vrm1.vrm");
  WriteBytes(files.vrm1, HumanoidVrm(model, 1));
  files.vrmAnonymous = at("humanoid_anonymous.vrm");
  WriteBytes(files.vrmAnonymous, HumanoidVrm(anonymousModel, 1));
  files.fbx = at("humanoid.fbx");
  // Reads the GLB back from disk, so this has to come after files.glb has been written.
  WriteHumanoidFbx(files.glb, files.fbx);
  files.package = dir + "/humanoid" + std::string(AvatarLiterals::kPackageExtension);
  AvatarPackageWriter::Write(files.package, HumanoidPackage(model));
  files.clip = dir + "/humanoid" + std::string(AvatarLiterals::kClipExtension);
  WriteBytes(files.clip, LoopingMotionClip::Encode(HumanoidClip(model)));
  return files;
}

}  // namespace appweave::synth
