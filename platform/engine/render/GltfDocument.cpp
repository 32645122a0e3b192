/*
 * Turns a self-contained binary glTF into engine scene data. Parse lets tinygltf decode the bytes
 * with file access and picture decoding switched off, and keeps the resulting model. ReadScene
 * then walks the node tree of one scene and builds a map from glTF node index to result index,
 * which the mesh and animation conversion need complete before they start. Numeric data is read
 * through ViewOf, which checks the bounds once so that ComponentAt can read without checks.
 * Geometry and transforms pass through Handedness with the caller's mirror axis, and problems
 * found here are thrown as ArgumentException.
 */
#include "platform/engine/render/GltfDocument.h"

#include "platform/engine/render/TinyGltf.h"

#include <algorithm>
#include <cstring>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/Handedness.h"

namespace engine {

namespace {

// Being noreturn lets a check stand as a plain statement before the code that relies on it, and
// lets ComponentAt end in a call to it without returning a value.
[[noreturn]] void Fail(const std::string& what) { throw ArgumentException("glTF: " + what); }

// ---- file system and pictures: a data-only reader touches neither -------------------------------

bool NoFileExists(const std::string&, void*) { return false; }
// Handing the path back unchanged keeps the loader from looking up anything in the environment.
std::string NoExpand(const std::string& path, void*) { return path; }
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  // The text is appended because the loader gathers its messages in one string, which Parse puts
  // into the exception.
  if (err != nullptr) *err += "external file '" + path + "' refused: only self-contained files are read\n";
  return false;
}
bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err != nullptr) *err += "writing refused\n";
  return false;
}
// Pictures are not needed for avatars; their bytes stay undecoded.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  // True reports success, so a file with embedded pictures still loads; false would make the
  // loader treat the picture as an error.
  return true;
}

// The sign is tested before the cast: -1, the loader's mark for an absent index, would otherwise
// become a huge unsigned number. An empty list has no valid index, so 0 fails there as well.
bool InRange(int64_t index, size_t count) { return index >= 0 && static_cast<uint64_t>(index) < count; }

// ---- accessors ---------------------------------------------------------------------------------

struct AccessorView {
  // Points into the model's own buffer, so a view must not outlive the model or a change to that
  // buffer.
  const unsigned char* base = nullptr;  // first element
  uint64_t count = 0;
  uint64_t stride = 0;
  int componentType = 0;
  int components = 0;
  bool normalized = false;
};

// Follows accessor, buffer view and buffer, checking each index before it is used, and proves that
// all elements lie inside the view and the view inside its buffer. ComponentAt depends on this and
// checks nothing again, so views should be made only here.
AccessorView ViewOf(const tinygltf::Model& model, int accessorIndex, const char* what) {
  if (!InRange(accessorIndex, model.accessors.size())) Fail(std::string(what) + ": accessor out of range");
  const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(accessorIndex)];
  if (a.sparse.isSparse) Fail(std::string(what) + ": sparse accessors are not read");
  if (!InRange(a.bufferView, model.bufferViews.size())) Fail(std::string(what) + ": buffer view out of range");
  const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
  if (!InRange(view.buffer, model.buffers.size())) Fail(std::string(what) + ": buffer out of range");
  const std::vector<unsigned char>& data = model.buffers[static_cast<size_t>(view.buffer)].data;
  const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
  if (componentSize <= 0 || components <= 0) Fail(std::string(what) + ": unknown component or element type");
  const uint64_t elementSize = static_cast<uint64_t>(componentSize) * static_cast<uint64_t>(components);
  // A byteStride of 0 means tightly packed elements. The stride is therefore at least elementSize,
  // which is above 0, and the division by it further down is well defined.
  const uint64_t stride = view.byteStride != 0 ? static_cast<uint64_t>(view.byteStride) : elementSize;
  if (stride < elementSize) Fail(std::string(what) + ": stride shorter than an element");
  // Every term below is at most 2^63 before the checks that bound it, so nothing wraps.
  const uint64_t viewOffset = view.byteOffset;
  const uint64_t viewLength = view.byteLength;
  // Subtracting after the first comparison avoids the sum viewOffset + viewLength, which could
  // wrap round and pass.
  if (viewOffset > data.size() || viewLength > data.size() - viewOffset) Fail(std::string(what) + ": buffer view outside its buffer");
  const uint64_t start = a.byteOffset;
  AccessorView out;
  out.count = a.count;
  // An empty accessor has no first element to fit, so these checks are skipped; the readers then
  // loop zero times and never touch base.
  if (out.count > 0) {
    if (start > viewLength || elementSize > viewLength - start) Fail(std::string(what) + ": accessor outside its buffer view");
    const uint64_t room = viewLength - start - elementSize;  // bytes for the elements after the first
    // Dividing avoids multiplying a count taken from the file, which could overflow. With
    // viewLength 48, start 12, elements of 12 bytes and stride 16, room is 24 and 24 / 16 is 1, so
    // at most 2 elements pass; a third would span bytes 44 to 56.
    if ((out.count - 1) > room / stride) Fail(std::string(what) + ": accessor count exceeds its buffer view");
  }
  out.base = data.data() + viewOffset + start;
  out.stride = stride;
  out.componentType = a.componentType;
  out.components = components;
  out.normalized = a.normalized;
  return out;
}

// Gives one component as a double, which holds each supported type exactly, 32-bit unsigned
// integers included. The caller keeps element below count and component below components.
double ComponentAt(const AccessorView& v, uint64_t element, int component) {
  const unsigned char* p = v.base + element * v.stride;
  switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      // Copied with memcpy because the offset and stride come from the file and need not suit the
      // alignment of a float.
      std::memcpy(&f, p + 4 * component, 4);
      return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
      const double x = p[component];
      return v.normalized ? x / 255.0 : x;
    }
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const double x = static_cast<int8_t>(p[component]);
      // Signed types have one more negative step than positive ones: -128 / 127 is about -1.008,
      // so the result is held at -1. The 16-bit case below does the same for -32768.
      return v.normalized ? std::max(x / 127.0, -1.0) : x;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t s;
      std::memcpy(&s, p + 2 * component, 2);
      return v.normalized ? s / 65535.0 : s;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t s;
      std::memcpy(&s, p + 2 * component, 2);
      return v.normalized ? std::max(s / 32767.0, -1.0) : s;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      uint32_t u;
      std::memcpy(&u, p + 4 * component, 4);
      // The normalized flag has no effect on this type.
      return u;
    }
    // Reached for types that have a known size, and so pass ViewOf, but are not read here, such as
    // double.
    default: Fail("unsupported component type " + std::to_string(v.componentType));
  }
}

// count × components values; components must be one of wanted.
std::vector<float> ReadFloats(const tinygltf::Model& model, int accessor, int wanted, const char* what,
                              int alsoWanted = 0) {
  const AccessorView v = ViewOf(model, accessor, what);
  // The default alsoWanted of 0 never matches, since ViewOf refuses a component count of 0 or
  // less. COLOR_0 uses it to accept 3 components as well as 4.
  if (v.components != wanted && v.components != alsoWanted) Fail(std::string(what) + ": unexpected element type");
  std::vector<float> out;
  out.reserve(static_cast<size_t>(v.count * static_cast<uint64_t>(v.components)));
  for (uint64_t e = 0; e < v.count; ++e) {
    for (int c = 0; c < v.components; ++c) out.push_back(static_cast<float>(ComponentAt(v, e, c)));
  }
  return out;
}

// Reads indices and joint numbers as whole values. Signed and float types are refused, so the cast
// from double to uint32_t below always gets a number in range.
std::vector<uint32_t> ReadIntegers(const tinygltf::Model& model, int accessor, int wanted, const char* what) {
  const AccessorView v = ViewOf(model, accessor, what);
  if (v.components != wanted) Fail(std::string(what) + ": unexpected element type");
  if (v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
    Fail(std::string(what) + ": integers must be unsigned");
  }
  AccessorView raw = v;
  // With the flag left on, an index of 128 stored in a byte would be read as 128 / 255, about 0.5,
  // and be cut to 0.
  raw.normalized = false;
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(v.count * static_cast<uint64_t>(v.components)));
  for (uint64_t e = 0; e < v.count; ++e) {
    for (int c = 0; c < v.components; ++c) out.push_back(static_cast<uint32_t>(ComponentAt(raw, e, c)));
  }
  return out;
}

// ---- extras ------------------------------------------------------------------------------------

std::vector<std::string> ComponentKinds(const tinygltf::Value& extras) {
  // Extras are free-form, so a missing or wrongly shaped "components" entry gives an empty list
  // and items that are not strings are passed over, rather than failing the file.
  std::vector<std::string> kinds;
  if (!extras.IsObject() || !extras.Has("components")) return kinds;
  const tinygltf::Value& list = extras.Get("components");
  if (!list.IsArray()) return kinds;
  for (size_t i = 0; i < list.ArrayLen(); ++i) {
    const tinygltf::Value& item = list.Get(static_cast<int>(i));
    if (item.IsString()) kinds.push_back(item.Get<std::string>());
  }
  return kinds;
}

// A value of another type counts as absent: a number 0 under the key still gives the fallback, not
// false.
bool BoolExtra(const tinygltf::Value& extras, const char* key, bool fallback) {
  if (!extras.IsObject() || !extras.Has(key)) return fallback;
  const tinygltf::Value& v = extras.Get(key);
  return v.IsBool() ? v.Get<bool>() : fallback;
}

// ---- conversion --------------------------------------------------------------------------------

Matrix4x4 MatrixFrom(const float* columnMajor) {
  Matrix4x4 m;
  // Values are copied without transposing, so the flat index of Matrix4x4 has to run column by
  // column as glTF's does.
  for (int i = 0; i < 16; ++i) m[i] = columnMajor[i];
  return m;
}

// Fills the local transform from either a matrix or separate parts. Parts that are missing or of
// an unexpected length leave the defaults of ModelNode in place.
void SetNodeTransform(const tinygltf::Node& node, ModelNode& out, Handedness::MirrorAxis mirror) {
  if (node.matrix.size() == 16) {
    float values[16];
    for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(node.matrix[static_cast<size_t>(i)]);
    // The matrix is mirrored whole and split afterwards. A matrix with shear cannot be rebuilt
    // exactly from the position, rotation and scale that are kept.
    const Matrix4x4 m = Handedness::Matrix(MatrixFrom(values), mirror);
    out.localPosition = m.GetPosition();
    out.localRotation = m.rotation();
    out.localScale = m.lossyScale();
    return;
  }
  // Only an empty matrix may fall through to the separate parts; 16 values were handled above, so
  // any other length is an error.
  if (!node.matrix.empty()) Fail("node '" + node.name + "' has a matrix of " + std::to_string(node.matrix.size()) + " values");
  if (node.translation.size() == 3) {
    out.localPosition = Handedness::Point({static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
                                           static_cast<float>(node.translation[2])},
                                          mirror);
  }
  if (node.rotation.size() == 4) {
    out.localRotation = Quaternion::Normalize(Handedness::Rotation(
        {static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]),
         static_cast<float>(node.rotation[3])},
        mirror));
  }
  if (node.scale.size() == 3) {
    // Scale needs no mirroring: flipping an axis before and after a scale along the axes cancels
    // out.
    out.localScale = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]), static_cast<float>(node.scale[2])};
  }
}

// Returns -1 for a missing attribute, so callers test for >= 0 before passing the result on as an
// accessor index.
int AttributeOf(const tinygltf::Primitive& p, const char* name) {
  const auto it = p.attributes.find(name);
  return it == p.attributes.end() ? -1 : it->second;
}

// The glTF mesh, skinned by skin (or not, with -1), as one model mesh: primitives become
// sub-meshes over concatenated vertices.
ModelMesh ConvertMesh(const tinygltf::Model& model, int meshIndex, int skinIndex, const std::vector<int32_t>& nodeMap,
                      Handedness::MirrorAxis mirror) {
  // Both indices are used unchecked here and below; ReadScene tests them before the call. A
  // skinIndex of -1 skips the skin part.
  const tinygltf::Mesh& mesh = model.meshes[static_cast<size_t>(meshIndex)];
  ModelMesh out;
  out.name = mesh.name.empty() ? "mesh" + std::to_string(meshIndex) : mesh.name;
  const tinygltf::Value* extras = &mesh.extras;
  out.readable = BoolExtra(*extras, "readable", true);

  // Channels are kept only when every primitive has them.
  bool allNormals = true, allTangents = true, allUv = true, allColours = true, allSkin = skinIndex >= 0;
  // Vertex channels are parallel arrays over the joined vertices. If one primitive lacked normals,
  // those of the next would land on the wrong vertices, so the decision is made over all
  // primitives before any data is added.
  for (const auto& p : mesh.primitives) {
    allNormals = allNormals && AttributeOf(p, "NORMAL") >= 0;
    allTangents = allTangents && AttributeOf(p, "TANGENT") >= 0;
    allUv = allUv && AttributeOf(p, "TEXCOORD_0") >= 0;
    allColours = allColours && AttributeOf(p, "COLOR_0") >= 0;
    allSkin = allSkin && AttributeOf(p, "JOINTS_0") >= 0 && AttributeOf(p, "WEIGHTS_0") >= 0;
  }

  for (const auto& p : mesh.primitives) {
    if (p.mode != TINYGLTF_MODE_TRIANGLES) Fail("mesh '" + out.name + "' has a primitive that is not a triangle list");
    const int position = AttributeOf(p, "POSITION");
    if (position < 0) Fail("mesh '" + out.name + "' has a primitive without positions");
    const std::vector<float> positions = ReadFloats(model, position, 3, "POSITION");
    // Taken before this primitive's vertices are added, so it is the offset of its indices in the
    // joined list. After a primitive of 4 vertices, index 2 of the next one becomes 6.
    const size_t first = out.vertices.size();
    const size_t count = positions.size() / 3;
    for (size_t v = 0; v < count; ++v) {
      out.vertices.push_back(Handedness::Point({positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]}, mirror));
    }
    auto sameCount = [&](const std::vector<float>& values, size_t per, const char* what) {
      if (values.size() != count * per) Fail(std::string(what) + " does not hold one value per vertex");
    };
    if (allNormals) {
      const auto n = ReadFloats(model, AttributeOf(p, "NORMAL"), 3, "NORMAL");
      sameCount(n, 3, "NORMAL");
      for (size_t v = 0; v < count; ++v) out.normals.push_back(Handedness::Point({n[3 * v], n[3 * v + 1], n[3 * v + 2]}, mirror));
    }
    if (allTangents) {
      const auto t = ReadFloats(model, AttributeOf(p, "TANGENT"), 4, "TANGENT");
      sameCount(t, 4, "TANGENT");
      for (size_t v = 0; v < count; ++v) {
        out.tangents.push_back(Handedness::Tangent({t[4 * v], t[4 * v + 1], t[4 * v + 2], t[4 * v + 3]}, mirror));
      }
    }
    if (allUv) {
      const auto uv = ReadFloats(model, AttributeOf(p, "TEXCOORD_0"), 2, "TEXCOORD_0");
      sameCount(uv, 2, "TEXCOORD_0");
      // glTF's v runs down the picture; the engine's runs up.
      for (size_t v = 0; v < count; ++v) out.uv.push_back({uv[2 * v], 1.0f - uv[2 * v + 1]});
    }
    if (allColours) {
      const auto c = ReadFloats(model, AttributeOf(p, "COLOR_0"), 4, "COLOR_0", 3);
      // The reader accepts 3 or 4 components and returns a flat list, so its length tells which it
      // was: 10 vertices give 30 or 40 values. Any other length fails in sameCount, and colours
      // without alpha become opaque.
      const size_t per = c.size() == count * 3 ? 3 : 4;
      sameCount(c, per, "COLOR_0");
      for (size_t v = 0; v < count; ++v) {
        out.colors.push_back(Color32(Color(c[per * v], c[per * v + 1], c[per * v + 2], per == 4 ? c[per * v + 3] : 1.0f)));
      }
    }
    if (allSkin) {
      const auto joints = ReadIntegers(model, AttributeOf(p, "JOINTS_0"), 4, "JOINTS_0");
      const auto weights = ReadFloats(model, AttributeOf(p, "WEIGHTS_0"), 4, "WEIGHTS_0");
      if (joints.size() != count * 4 || weights.size() != count * 4) Fail("JOINTS_0 / WEIGHTS_0 do not hold one value per vertex");
      for (size_t v = 0; v < count; ++v) {
        BoneWeight w;
        const uint32_t* j = &joints[4 * v];
        const float* f = &weights[4 * v];
        // Clamped before the cast because a joint number may use all 32 bits: 4294967295 becomes
        // 2147483647 instead of a negative index.
        w.boneIndex0 = static_cast<int>(std::min<uint32_t>(j[0], INT32_MAX));
        w.boneIndex1 = static_cast<int>(std::min<uint32_t>(j[1], INT32_MAX));
        w.boneIndex2 = static_cast<int>(std::min<uint32_t>(j[2], INT32_MAX));
        w.boneIndex3 = static_cast<int>(std::min<uint32_t>(j[3], INT32_MAX));
        w.weight0 = f[0];
        w.weight1 = f[1];
        w.weight2 = f[2];
        w.weight3 = f[3];
        out.boneWeights.push_back(w);
      }
    }
    std::vector<int32_t> triangles;
    if (p.indices >= 0) {
      const auto indices = ReadIntegers(model, p.indices, 1, "indices");
      triangles.reserve(indices.size());
      for (uint32_t index : indices) {
        // Compared with this primitive's own count before the offset is added; afterwards a bad
        // index could silently pick a vertex of another primitive.
        if (index >= count) Fail("mesh '" + out.name + "' has an index outside its vertices");
        triangles.push_back(static_cast<int32_t>(first + index));
      }
    } else {
      // A primitive without indices uses its vertices in order, three to a triangle.
      for (size_t v = 0; v < count; ++v) triangles.push_back(static_cast<int32_t>(first + v));
    }
    // Checked before the winding is reversed, so that ReverseWinding gets whole triangles.
    if (triangles.size() % 3 != 0) Fail("mesh '" + out.name + "' has a triangle list whose length is not a multiple of 3");
    Handedness::ReverseWinding(triangles);
    out.subMeshes.push_back(std::move(triangles));
    int32_t material = -1;
    if (p.material >= 0) {
      if (!InRange(p.material, model.materials.size())) Fail("mesh '" + out.name + "' names a missing material");
      material = p.material;
    }
    // One entry is added per sub-mesh, with -1 for no material, which keeps the two lists in step.
    // The glTF index can be stored as it is because ReadScene copies the materials in file order.
    out.subMeshMaterials.push_back(material);
    if (out.vertices.size() > static_cast<size_t>(INT32_MAX)) Fail("mesh '" + out.name + "' has too many vertices");
  }

  if (skinIndex >= 0) {
    const tinygltf::Skin& skin = model.skins[static_cast<size_t>(skinIndex)];
    // Bones are stored as node indices of the result, in the skin's joint order, because the joint
    // numbers in the vertices count positions in this list. Skipping a bad joint would shift all
    // later ones, so it fails instead.
    for (int joint : skin.joints) {
      if (!InRange(joint, nodeMap.size()) || nodeMap[static_cast<size_t>(joint)] < 0) {
        Fail("skin '" + skin.name + "' has a joint outside the scene");
      }
      out.bones.push_back(nodeMap[static_cast<size_t>(joint)]);
    }
    if (skin.inverseBindMatrices >= 0) {
      const auto m = ReadFloats(model, skin.inverseBindMatrices, 16, "inverseBindMatrices");
      // The bind poses run parallel to the bones, 16 floats each: 20 joints need 320 values.
      if (m.size() != out.bones.size() * 16) Fail("skin '" + skin.name + "' does not have one bind pose per joint");
      for (size_t b = 0; b < out.bones.size(); ++b) out.bindposes.push_back(Handedness::Matrix(MatrixFrom(&m[16 * b]), mirror));
    } else {
      // glTF treats absent inverse bind matrices as identities, so each bone gets one.
      out.bindposes.assign(out.bones.size(), Matrix4x4::identity);
    }
    if (skin.skeleton >= 0 && InRange(skin.skeleton, nodeMap.size())) {
      out.rootBone = nodeMap[static_cast<size_t>(skin.skeleton)];
    } else if (!out.bones.empty()) {
      out.rootBone = out.bones.front();
    }
    if (!allSkin) out.boneWeights.clear();
    // Also true for a skinned mesh with no vertices, which likewise ends up without bones.
    if (out.boneWeights.empty()) {
      // A skin without weights binds nothing; the mesh is drawn unskinned.
      out.bones.clear();
      out.bindposes.clear();
      out.rootBone = -1;
    }
  }
  return out;
}

// Gathers the channels of each animation by target node, so separate translation, rotation and
// scale channels of one node end up in one ModelChannel.
void ReadAnimations(const tinygltf::Model& model, const std::vector<int32_t>& nodeMap, Handedness::MirrorAxis mirror,
                    ModelScene& scene) {
  for (const tinygltf::Animation& animation : model.animations) {
    ModelAnimation out;
    out.name = animation.name.empty() ? "animation" + std::to_string(scene.animations.size()) : animation.name;
    std::map<int32_t, size_t> channelOfNode;
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
      // A file can hold several scenes; channels aimed at nodes outside the one being read are
      // skipped, not treated as errors.
      if (!InRange(channel.target_node, nodeMap.size())) continue;
      const int32_t node = nodeMap[static_cast<size_t>(channel.target_node)];
      if (node < 0) continue;
      if (!InRange(channel.sampler, animation.samplers.size())) Fail("animation '" + out.name + "' names a missing sampler");
      const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<size_t>(channel.sampler)];
      // Other target paths also get 3 here, but the next line skips them before the width is used.
      const int width = channel.target_path == "rotation" ? 4 : 3;
      if (channel.target_path != "translation" && channel.target_path != "rotation" && channel.target_path != "scale") continue;
      const std::vector<float> times = ReadFloats(model, sampler.input, 1, "animation input");
      const std::vector<float> values = ReadFloats(model, sampler.output, width, "animation output");
      // Cubic-spline keys store (in-tangent, value, out-tangent); only the value is kept.
      const size_t perKey = sampler.interpolation == "CUBICSPLINE" ? 3 : 1;
      // With 5 keys, a rotation needs 20 values, or 60 when it is a cubic spline. This equality
      // keeps the pointer arithmetic in the key loop inside values.
      if (values.size() != times.size() * perKey * static_cast<size_t>(width)) {
        Fail("animation '" + out.name + "' has another number of values than keys");
      }
      // The map holds an index rather than a pointer because push_back may move the channels. For
      // a node already present, emplace changes nothing and returns the existing entry.
      auto [it, added] = channelOfNode.emplace(node, out.channels.size());
      if (added) out.channels.push_back(ModelChannel{node, {}, {}, {}});
      ModelChannel& target = out.channels[it->second];
      for (size_t k = 0; k < times.size(); ++k) {
        // For a cubic-spline translation, key 2 starts at (2 * 3 + 1) * 3 = 21, just past its
        // in-tangent at 18 to 20.
        const float* v = &values[(k * perKey + (perKey == 3 ? 1 : 0)) * static_cast<size_t>(width)];
        if (channel.target_path == "translation") {
          target.positions.times.push_back(times[k]);
          target.positions.values.push_back(Handedness::Point({v[0], v[1], v[2]}, mirror));
        } else if (channel.target_path == "rotation") {
          target.rotations.times.push_back(times[k]);
          target.rotations.values.push_back(Quaternion::Normalize(Handedness::Rotation({v[0], v[1], v[2], v[3]}, mirror)));
        } else {
          target.scales.times.push_back(times[k]);
          target.scales.values.push_back({v[0], v[1], v[2]});
        }
        // A key time that is infinite or not a number counts as 0, so it cannot spoil the
        // duration.
        out.duration = std::max(out.duration, std::isfinite(times[k]) ? times[k] : 0.0f);
      }
    }
    // Animations left without channels are dropped, so positions in scene.animations can differ
    // from those in the file.
    if (!out.channels.empty()) scene.animations.push_back(std::move(out));
  }
}

}  // namespace

// Defined here so that the tinygltf types stay out of the class's public interface.
struct GltfDocument::Impl {
  tinygltf::Model model;
};

GltfDocument::GltfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Moving and destroying are defaulted after Impl is complete, since the unique_ptr needs the full
// type to delete it. A moved-from document holds a null impl_ and may only be assigned to or
// destroyed.
GltfDocument::GltfDocument(GltfDocument&&) noexcept = default;
GltfDocument& GltfDocument::operator=(GltfDocument&&) noexcept = default;
GltfDocument::~GltfDocument() = default;

GltfDocument GltfDocument::Parse(std::span<const uint8_t> bytes) {
  // The limits are tested before any parsing. The lower one also turns away an empty span.
  if (bytes.size() > kMaxBytes) Fail("file larger than " + std::to_string(kMaxBytes) + " bytes");
  if (bytes.size() < 20) Fail("too short for a binary glTF");
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(&SkipImage, nullptr);
  loader.SetFsCallbacks({&NoFileExists, &NoExpand, &NoRead, &NoWrite, nullptr});
  // Needed for ExtensionsJson, which returns the JSON text the loader stores only with this on.
  loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
  auto impl = std::make_unique<Impl>();
  std::string err;
  std::string warn;
  if (!loader.LoadBinaryFromMemory(&impl->model, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), "")) {
    while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
    Fail(err.empty() ? std::string("not a readable binary glTF") : err);
  }
  return GltfDocument(std::move(impl));
}

GltfDocument GltfDocument::ParseFile(const std::string& path) { return Parse(ReadFileBytes(path)); }

std::vector<uint8_t> GltfDocument::ReadFileBytes(const std::string& path) {
  // With the error_code, a missing file comes back as ec and ends in Fail, instead of throwing a
  // filesystem exception of another type.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) Fail("cannot read '" + path + "': " + ec.message());
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxBytes) Fail("'" + path + "' is larger than " + std::to_string(kMaxBytes) + " bytes");
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A file that became shorter since its size was taken fails here. An empty file reads
  // successfully and is refused later by Parse.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    Fail("cannot read '" + path + "'");
  }
  return bytes;
}

int GltfDocument::SceneCount() const { return static_cast<int>(impl_->model.scenes.size()); }

std::string GltfDocument::SceneName(int scene) const {
  if (!InRange(scene, impl_->model.scenes.size())) Fail("scene " + std::to_string(scene) + " out of range");
  return impl_->model.scenes[static_cast<size_t>(scene)].name;
}

int GltfDocument::DefaultScene() const {
  const int d = impl_->model.defaultScene;
  // A missing or invalid default falls back to scene 0. That is returned even when the file has no
  // scenes, and SceneName and ReadScene then refuse it.
  return InRange(d, impl_->model.scenes.size()) ? d : 0;
}

int GltfDocument::NodeCount() const { return static_cast<int>(impl_->model.nodes.size()); }

const std::string& GltfDocument::ExtensionsJson() const { return impl_->model.extensions_json_string; }

ModelScene GltfDocument::ReadScene(int sceneIndex, const std::string& name, std::vector<int32_t>* nodeOfGltfNode,
                                   Handedness::MirrorAxis mirror) const {
  const tinygltf::Model& model = impl_->model;
  if (!InRange(sceneIndex, model.scenes.size())) Fail("scene " + std::to_string(sceneIndex) + " out of range");
  ModelScene scene;
  scene.name = name;

  // Pre-order walk with an explicit stack; a node reached twice means the nodes do not form a
  // tree (a cycle or a shared child), which is refused.
  std::vector<int32_t> nodeMap(model.nodes.size(), -1);
  std::vector<std::pair<int, int32_t>> stack;  // (glTF node, parent in the result)
  const auto& roots = model.scenes[static_cast<size_t>(sceneIndex)].nodes;
  // Pushed in reverse because the stack gives back the last entry first: roots 3, 5 go on as 5, 3
  // and are visited as 3, 5. Children are handled the same way, so siblings keep their file order.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, -1);
  while (!stack.empty()) {
    // A copy, not a reference, because pop_back destroys the entry.
    const auto [gltfNode, parent] = stack.back();
    stack.pop_back();
    if (!InRange(gltfNode, model.nodes.size())) Fail("scene refers to a missing node");
    if (nodeMap[static_cast<size_t>(gltfNode)] >= 0) Fail("node " + std::to_string(gltfNode) + " appears twice in the scene tree");
    const tinygltf::Node& node = model.nodes[static_cast<size_t>(gltfNode)];
    const auto index = static_cast<int32_t>(scene.nodes.size());
    // Set before the children are pushed, so a node that lists itself or an ancestor is caught
    // when it is popped again. Parents are also added before their children, so a parent's index
    // is always the smaller one.
    nodeMap[static_cast<size_t>(gltfNode)] = index;
    ModelNode out;
    out.name = node.name.empty() ? "node" + std::to_string(gltfNode) : node.name;
    out.parent = parent;
    SetNodeTransform(node, out, mirror);
    out.components = ComponentKinds(node.extras);
    out.active = BoolExtra(node.extras, "active", true);
    scene.nodes.push_back(std::move(out));
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) stack.emplace_back(*child, index);
  }

  // Meshes, one per (mesh, skin) pair in use.
  std::map<std::pair<int, int>, int32_t> meshOf;
  for (size_t g = 0; g < model.nodes.size(); ++g) {
    const int32_t index = nodeMap[g];
    const tinygltf::Node& node = model.nodes[g];
    if (index < 0 || node.mesh < 0) continue;
    if (!InRange(node.mesh, model.meshes.size())) Fail("node '" + node.name + "' names a missing mesh");
    if (node.skin >= 0 && !InRange(node.skin, model.skins.size())) Fail("node '" + node.name + "' names a missing skin");
    // The skin is part of the key because the converted mesh carries bones and bind poses: one
    // mesh used with two skins is converted twice, while nodes sharing both share the result.
    const auto key = std::make_pair(node.mesh, node.skin);
    auto it = meshOf.find(key);
    if (it == meshOf.end()) {
      it = meshOf.emplace(key, static_cast<int32_t>(scene.meshes.size())).first;
      scene.meshes.push_back(ConvertMesh(model, node.mesh, node.skin, nodeMap, mirror));
    }
    scene.nodes[static_cast<size_t>(index)].mesh = it->second;
  }
  // Materials keep their glTF indices (unused ones included, they are cheap).
  for (const tinygltf::Material& m : model.materials) {
    ModelMaterial out;
    out.name = m.name;
    const auto& f = m.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4) {
      out.color = Color(static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]), static_cast<float>(f[3]));
    }
    scene.materials.push_back(std::move(out));
  }

  ReadAnimations(model, nodeMap, mirror, scene);
  scene.Validate();
  // Moved out last, once meshes and animations have used the map and validation has passed; if
  // anything throws earlier, the caller's vector is unchanged. Nodes outside the scene hold -1.
  if (nodeOfGltfNode != nullptr) *nodeOfGltfNode = std::move(nodeMap);
  return scene;
}

}  // namespace engine
