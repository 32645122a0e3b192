/*
 * Turns an engine scene into glTF 2.0 bytes, either binary or indented JSON. Materials, meshes,
 * nodes and animations are added to one tinygltf model in scene order, so scene indices for them
 * stay valid in the output and are copied without a lookup; only skins need a table. Builder packs
 * vertex, skin and key-frame data into a single buffer and hands back accessor indices. Geometry,
 * transforms and animation pass through the same mirror option, so they must be changed together
 * or the parts no longer fit.
 */
#include "tools/humanoid_generator/GltfWriter.h"

#include <nlohmann/json.hpp>
#include "platform/engine/render/TinyGltf.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

namespace appweave::synth {

namespace {

using engine::Handedness::MirrorAxis;

// Converts recursively, so nested objects and arrays keep their shape. Null becomes an empty
// Value.
tinygltf::Value ToValue(const nlohmann::json& json) {
  if (json.is_object()) {
    tinygltf::Value::Object object;
    for (const auto& [key, value] : json.items()) object[key] = ToValue(value);
    return tinygltf::Value(std::move(object));
  }
  if (json.is_array()) {
    tinygltf::Value::Array array;
    for (const auto& value : json) array.push_back(ToValue(value));
    return tinygltf::Value(std::move(array));
  }
  if (json.is_boolean()) return tinygltf::Value(json.get<bool>());
  // Must come before the general number test, which also accepts integers: 3 stays an integer, 3.5
  // becomes a double. Integers are read as int and have to fit its range.
  if (json.is_number_integer()) return tinygltf::Value(json.get<int>());
  if (json.is_number()) return tinygltf::Value(json.get<double>());
  if (json.is_string()) return tinygltf::Value(json.get<std::string>());
  return tinygltf::Value();
}

// Appends binary data to a model it refers to but does not own, so the model must outlive it. The
// constructor adds the buffer that Accessor takes from the front of the list, so use one Builder
// for a model, before other buffers are added.
class Builder {
 public:
  Builder(tinygltf::Model& model, MirrorAxis mirror) : model_(model), mirror_(mirror) { model_.buffers.emplace_back(); }

  // A buffer view and accessor over the bytes; returns the accessor's index.
  int Accessor(const void* data, size_t bytes, size_t count, int componentType, int type, int target,
               std::vector<double> min = {}, std::vector<double> max = {}) {
    // glTF requires data aligned to its component size. Padding to 4 bytes suits the floats and
    // 32-bit indices: a buffer of 10 bytes grows to 12 before the new view starts.
    auto& buffer = model_.buffers.front().data;
    while (buffer.size() % 4 != 0) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    // Vertex and index data name their target; bind matrices and key frames pass 0, as they are
    // neither.
    view.target = target;
    buffer.insert(buffer.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    model_.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model_.bufferViews.size()) - 1;
    accessor.componentType = componentType;
    accessor.count = count;
    accessor.type = type;
    accessor.minValues = std::move(min);
    accessor.maxValues = std::move(max);
    model_.accessors.push_back(accessor);
    return static_cast<int>(model_.accessors.size()) - 1;
  }

  // Takes a flat list whose length must be a multiple of components: 12 floats with 3 components
  // make 4 elements. With bounds, it also finds the minimum and maximum of each component, which
  // glTF demands for positions and key-frame times.
  int Floats(const std::vector<float>& values, int type, int components, int target, bool bounds) {
    std::vector<double> lo, hi;
    if (bounds) {
      lo.assign(static_cast<size_t>(components), std::numeric_limits<double>::max());
      hi.assign(static_cast<size_t>(components), std::numeric_limits<double>::lowest());
      for (size_t i = 0; i < values.size(); ++i) {
        // Position within the element: with 3 components, index 4 is component 1, the y of the
        // second point.
        const auto c = i % static_cast<size_t>(components);
        lo[c] = std::min(lo[c], static_cast<double>(values[i]));
        hi[c] = std::max(hi[c], static_cast<double>(values[i]));
      }
    }
    return Accessor(values.data(), values.size() * 4, values.size() / static_cast<size_t>(components),
                    TINYGLTF_COMPONENT_TYPE_FLOAT, type, target, std::move(lo), std::move(hi));
  }

  MirrorAxis mirror() const { return mirror_; }

 private:
  tinygltf::Model& model_;
  MirrorAxis mirror_;
};

void PushPoint(std::vector<float>& out, engine::Vector3 v, MirrorAxis mirror) {
  const engine::Vector3 m = engine::Handedness::Point(v, mirror);
  out.insert(out.end(), {m.x, m.y, m.z});
}

// Writes each sub-mesh as a primitive with its own vertex arrays, so a vertex used by two
// sub-meshes is stored twice. Normals, texture coordinates and bone weights must each be empty or
// as long as the vertex list, because they are read with the same index.
tinygltf::Mesh WriteMesh(Builder& b, const engine::ModelMesh& mesh) {
  tinygltf::Mesh out;
  out.name = mesh.name;
  // The flag is written only when false; a mesh without it counts as readable.
  if (!mesh.readable) {
    tinygltf::Value::Object extras;
    extras["readable"] = tinygltf::Value(false);
    out.extras = tinygltf::Value(std::move(extras));
  }
  for (size_t s = 0; s < mesh.subMeshes.size(); ++s) {
    // The sub-mesh's own vertices, in order of first use.
    std::map<int32_t, uint32_t> local;
    std::vector<int32_t> used;
    std::vector<uint32_t> indices;
    std::vector<int32_t> triangles = mesh.subMeshes[s];
    // Mirroring one axis turns triangles inside out, so their winding is reversed to keep the
    // front faces outward. This works on a copy and leaves the scene unchanged.
    engine::Handedness::ReverseWinding(triangles);
    for (int32_t v : triangles) {
      // emplace keeps an existing entry, so a repeated vertex reuses its number. Triangles 7,4,9
      // and 9,4,2 give used 7,4,9,2 and indices 0,1,2,2,1,3.
      auto [it, added] = local.emplace(v, static_cast<uint32_t>(used.size()));
      if (added) used.push_back(v);
      indices.push_back(it->second);
    }
    std::vector<float> positions, normals, uv, weights;
    std::vector<uint16_t> joints;
    for (int32_t v : used) {
      const auto i = static_cast<size_t>(v);
      PushPoint(positions, mesh.vertices[i], b.mirror());
      if (!mesh.normals.empty()) PushPoint(normals, mesh.normals[i], b.mirror());
      // glTF measures v from the top of the image, so 0.25 becomes 0.75.
      if (!mesh.uv.empty()) uv.insert(uv.end(), {mesh.uv[i].x, 1.0f - mesh.uv[i].y});
      if (!mesh.boneWeights.empty()) {
        const engine::BoneWeight& w = mesh.boneWeights[i];
        // These numbers index the skin's joint list, not the nodes. WriteGltf copies the mesh's
        // bones into that list in the same order, which keeps them valid.
        joints.insert(joints.end(), {static_cast<uint16_t>(w.boneIndex0), static_cast<uint16_t>(w.boneIndex1),
                                     static_cast<uint16_t>(w.boneIndex2), static_cast<uint16_t>(w.boneIndex3)});
        weights.insert(weights.end(), {w.weight0, w.weight1, w.weight2, w.weight3});
      }
    }
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = b.Floats(positions, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    if (!normals.empty()) primitive.attributes["NORMAL"] = b.Floats(normals, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    if (!uv.empty()) primitive.attributes["TEXCOORD_0"] = b.Floats(uv, TINYGLTF_TYPE_VEC2, 2, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    if (!joints.empty()) {
      primitive.attributes["JOINTS_0"] = b.Accessor(joints.data(), joints.size() * 2, joints.size() / 4,
                                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                                                    TINYGLTF_TARGET_ARRAY_BUFFER);
      primitive.attributes["WEIGHTS_0"] = b.Floats(weights, TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    }
    primitive.indices = b.Accessor(indices.data(), indices.size() * 4, indices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                   TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    // A sub-mesh beyond the material list gets -1, tinygltf's mark for no material.
    primitive.material = s < mesh.subMeshMaterials.size() ? mesh.subMeshMaterials[s] : -1;
    out.primitives.push_back(primitive);
  }
  return out;
}

}  // namespace

// Throws std::runtime_error when tinygltf cannot write the model, and nlohmann's parse error when
// the extensions text is not valid JSON.
std::vector<uint8_t> WriteGltf(const engine::ModelScene& scene, const GltfWriteOptions& options) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "humanoid_generator";
  Builder b(model, options.mirror);

  for (const engine::ModelMaterial& m : scene.materials) {
    tinygltf::Material material;
    material.name = m.name;
    material.pbrMetallicRoughness.baseColorFactor = {m.color.r, m.color.g, m.color.b, m.color.a};
    model.materials.push_back(material);
  }
  // Maps a mesh to its skin, -1 for none. Meshes without bones add no skin, so the numbers drift
  // apart: skinned, plain, skinned gives 0, -1, 1.
  std::vector<int> skinOfMesh(scene.meshes.size(), -1);
  for (size_t m = 0; m < scene.meshes.size(); ++m) {
    const engine::ModelMesh& mesh = scene.meshes[m];
    model.meshes.push_back(WriteMesh(b, mesh));
    if (mesh.bones.empty()) continue;
    tinygltf::Skin skin;
    skin.name = mesh.name;
    skin.joints.assign(mesh.bones.begin(), mesh.bones.end());
    std::vector<float> matrices;
    for (const auto& bind : mesh.bindposes) {
      const engine::Matrix4x4 mirrored = engine::Handedness::Matrix(bind, options.mirror);
      // glTF reads the sixteen floats column by column, so the matrix's index operator must run in
      // that order.
      for (int i = 0; i < 16; ++i) matrices.push_back(mirrored[i]);
    }
    // Without bind poses the field stays unset, which glTF reads as identity matrices.
    if (!matrices.empty()) skin.inverseBindMatrices = b.Floats(matrices, TINYGLTF_TYPE_MAT4, 16, 0, false);
    skin.skeleton = mesh.rootBone;
    // Taken before the push, when the size is still the index the new skin will get.
    skinOfMesh[m] = static_cast<int>(model.skins.size());
    model.skins.push_back(skin);
  }
  tinygltf::Scene gltfScene;
  gltfScene.name = options.sceneName.empty() ? scene.name : options.sceneName;
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const engine::ModelNode& node = scene.nodes[i];
    tinygltf::Node out;
    out.name = node.name;
    const engine::Vector3 p = engine::Handedness::Point(node.localPosition, options.mirror);
    const engine::Quaternion q = engine::Handedness::Rotation(node.localRotation, options.mirror);
    out.translation = {p.x, p.y, p.z};
    out.rotation = {q.x, q.y, q.z, q.w};
    // Scale factors are not mirrored: a mirror changes the direction along an axis, not the size.
    out.scale = {node.localScale.x, node.localScale.y, node.localScale.z};
    if (node.mesh >= 0) {
      out.mesh = node.mesh;
      out.skin = skinOfMesh[static_cast<size_t>(node.mesh)];
    }
    // Extras are left out for an active node without components, so their absence means exactly
    // that.
    if (!node.components.empty() || !node.active) {
      tinygltf::Value::Object extras;
      tinygltf::Value::Array kinds;
      for (const std::string& kind : node.components) kinds.push_back(tinygltf::Value(kind));
      extras["components"] = tinygltf::Value(std::move(kinds));
      extras["active"] = tinygltf::Value(node.active);
      out.extras = tinygltf::Value(std::move(extras));
    }
    model.nodes.push_back(out);
    if (node.parent < 0) {
      gltfScene.nodes.push_back(static_cast<int>(i));
    } else {
      // The parent must already be in model.nodes, so scene.nodes has to list parents before their
      // children.
      model.nodes[static_cast<size_t>(node.parent)].children.push_back(static_cast<int>(i));
    }
  }
  model.scenes.push_back(gltfScene);
  model.defaultScene = 0;

  for (const engine::ModelAnimation& source : scene.animations) {
    tinygltf::Animation animation;
    animation.name = source.name;
    // Adds one sampler and the channel that uses it. times needs one entry for each element of
    // values: 2 times go with 8 floats for a rotation of 4 components.
    auto addChannel = [&](int node, const std::vector<float>& times, const std::vector<float>& values, int type,
                          int components, const char* path) {
      tinygltf::AnimationSampler sampler;
      sampler.input = b.Floats(times, TINYGLTF_TYPE_SCALAR, 1, 0, true);
      sampler.output = b.Floats(values, type, components, 0, false);
      // For rotations glTF defines LINEAR as spherical interpolation, so quaternions need no extra
      // keys here.
      sampler.interpolation = "LINEAR";
      animation.samplers.push_back(sampler);
      tinygltf::AnimationChannel channel;
      channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
      channel.target_node = node;
      channel.target_path = path;
      animation.channels.push_back(channel);
    };
    for (const engine::ModelChannel& channel : source.channels) {
      // Each kind of track becomes a glTF channel of its own. An empty one is skipped, and the
      // node then keeps its own value for that property.
      if (!channel.positions.empty()) {
        std::vector<float> values;
        for (const auto& v : channel.positions.values) PushPoint(values, v, options.mirror);
        addChannel(channel.node, channel.positions.times, values, TINYGLTF_TYPE_VEC3, 3, "translation");
      }
      if (!channel.rotations.empty()) {
        std::vector<float> values;
        for (const auto& v : channel.rotations.values) {
          const engine::Quaternion q = engine::Handedness::Rotation(v, options.mirror);
          values.insert(values.end(), {q.x, q.y, q.z, q.w});
        }
        addChannel(channel.node, channel.rotations.times, values, TINYGLTF_TYPE_VEC4, 4, "rotation");
      }
      if (!channel.scales.empty()) {
        std::vector<float> values;
        for (const auto& v : channel.scales.values) values.insert(values.end(), {v.x, v.y, v.z});
        addChannel(channel.node, channel.scales.times, values, TINYGLTF_TYPE_VEC3, 3, "scale");
      }
    }
    model.animations.push_back(animation);
  }

  if (!options.extensionsJson.empty()) {
    const nlohmann::json extensions = nlohmann::json::parse(options.extensionsJson);
    // Sets only the extensions' content. Their names are not collected here, so the caller must
    // also list them in extensionsUsed.
    for (const auto& [key, value] : extensions.items()) model.extensions[key] = ToValue(value);
  }
  model.extensionsUsed = options.extensionsUsed;

  tinygltf::TinyGLTF writer;
  std::ostringstream stream;
  if (!writer.WriteGltfSceneToStream(&model, stream, !options.binary, options.binary)) {
    throw std::runtime_error("glTF: the model cannot be written");
  }
  const std::string text = stream.str();
  // Copies by length rather than up to a terminator, since the binary form can contain zero bytes.
  return {text.begin(), text.end()};
}

}  // namespace appweave::synth
