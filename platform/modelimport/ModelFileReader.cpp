/*
 * Turns a model file into a ModelScene in three stages: the file's size and binary glTF container
 * are checked, assimp parses it, and a Converter copies the result into engine types. The node
 * walk must come before the mesh and animation passes, because bones and channels are found
 * through the node list and name map it fills. Positions and translations are multiplied by one
 * metres-per-unit factor, and positions, rotations and matrices pass through Handedness. The
 * assimp scene belongs to the Importer inside Read, so the conversion has to end before that
 * function does.
 */
#include "platform/modelimport/ModelFileReader.h"

#include <assimp/BaseImporter.h>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/Handedness.h"

namespace engine {

namespace {

// Being noreturn, a check can be followed directly by code that relies on it.
[[noreturn]] void Fail(const std::string& what) { throw ArgumentException("model import: " + what); }

// aiMatrix4x4 is row-major (a1..a4 the first row); the engine's matrix is indexed by (row, column).
Matrix4x4 FromAssimp(const aiMatrix4x4& m) {
  Matrix4x4 out;
  const float rows[4][4] = {{m.a1, m.a2, m.a3, m.a4}, {m.b1, m.b2, m.b3, m.b4}, {m.c1, m.c2, m.c3, m.c4}, {m.d1, m.d2, m.d3, m.d4}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out(r, c) = rows[r][c];
  }
  return out;
}

// Normals come through here with a scale of 1, since a direction has no length unit.
Vector3 Point(const aiVector3D& v, float scale) { return Handedness::Point({v.x * scale, v.y * scale, v.z * scale}); }

// Compares element by element with an absolute tolerance. The translation is still in file units
// here, because no scale has been applied.
bool IsIdentity(const aiMatrix4x4& m) {
  constexpr float kTolerance = 1e-6f;
  const Matrix4x4 e = FromAssimp(m);
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(e[i] - Matrix4x4::identity[i]) > kTolerance) return false;
  }
  return true;
}

// Centimetres per file unit divided by 100: the factor that turns file units into metres.
float MetresPerUnit(const aiScene& scene) {
  if (scene.mMetaData == nullptr) return 1.0f;
  double factor = 0.0;
  float asFloat = 0.0f;
  // Get succeeds only when the stored type matches the requested one, so the key is tried as a
  // double and then as a float.
  if (scene.mMetaData->Get("UnitScaleFactor", factor)) {
  } else if (scene.mMetaData->Get("UnitScaleFactor", asFloat)) {
    factor = asFloat;
  } else {
    return 1.0f;
  }
  // A zero or negative factor would flatten or mirror the model, so such a value counts as absent.
  if (!std::isfinite(factor) || factor <= 0.0) return 1.0f;
  // A factor of 1 (centimetres) gives 0.01, 2.54 (inches) gives 0.0254, and 100 gives 1.
  return static_cast<float>(factor / 100.0);
}

// State shared by the conversion passes. out.nodes and nodes grow together, so an index means the
// same node in both, and nodeByName stores those indices. Materials may run at any point, because
// meshes keep only the file's material index.
struct Converter {
  const aiScene& in;
  float scale;
  ModelScene out;
  std::vector<const aiNode*> nodes;                     // per model node, its assimp node
  std::unordered_map<std::string, int32_t> nodeByName;  // first node in pre-order with the name

  // Walks the tree depth-first with its own stack, so a deep hierarchy cannot exhaust the call
  // stack. A parent is stored before its children and therefore has the lower index. With the root
  // left out, children A and B, and C under A, the result is A (index 0, parent -1), C (1, parent
  // 0), B (2, parent -1).
  void Nodes(bool keepRoot) {
    std::vector<std::pair<const aiNode*, int32_t>> stack;
    auto pushChildren = [&](const aiNode* node, int32_t parent) {
      // Children are pushed last to first so that they are popped in file order. The test comes
      // before the decrement, so the unsigned counter also works for zero children.
      for (unsigned c = node->mNumChildren; c-- > 0;) {
        if (node->mChildren[c] == nullptr) Fail("a node has a missing child");
        stack.emplace_back(node->mChildren[c], parent);
      }
    };
    if (keepRoot) {
      stack.emplace_back(in.mRootNode, -1);
    } else {
      pushChildren(in.mRootNode, -1);
    }
    while (!stack.empty()) {
      // This has to be a copy, since pop_back destroys the stack entry.
      const auto [node, parent] = stack.back();
      stack.pop_back();
      const auto index = static_cast<int32_t>(out.nodes.size());
      ModelNode n;
      n.name = node->mName.C_Str();
      n.parent = parent;
      const Matrix4x4 local = Handedness::Matrix(FromAssimp(node->mTransformation));
      // Only the translation is a length; rotation and scale do not depend on the file's unit.
      n.localPosition = local.GetPosition() * scale;
      n.localRotation = local.rotation();
      n.localScale = local.lossyScale();
      out.nodes.push_back(std::move(n));
      nodes.push_back(node);
      // A root left out of the walk never enters this map. Unless another node shares its name, a
      // channel for it is skipped later and a bone naming it fails the import.
      nodeByName.emplace(node->mName.C_Str(), index);
      pushChildren(node, index);
    }
  }

  void Materials() {
    for (unsigned m = 0; m < in.mNumMaterials; ++m) {
      // A missing material still yields a default entry, so the file's material indices stay valid
      // for the sub-meshes.
      ModelMaterial material;
      const aiMaterial* source = in.mMaterials[m];
      if (source != nullptr) {
        aiString name;
        if (source->Get(AI_MATKEY_NAME, name) == AI_SUCCESS) material.name = name.C_Str();
        aiColor4D colour;
        // The base colour wins; the diffuse colour is read only when there is none. With neither,
        // the material keeps its default colour.
        if (source->Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
            source->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS) {
          material.color = Color(colour.r, colour.g, colour.b, colour.a);
        }
      }
      out.materials.push_back(std::move(material));
    }
  }

  // The meshes of one node as one model mesh.
  ModelMesh NodeMesh(const aiNode& node) {
    ModelMesh mesh;
    mesh.name = node.mName.C_Str();
    // Maps a model node index to its place in mesh.bones, so file meshes that share a bone share
    // one slot.
    std::unordered_map<int32_t, int32_t> slotOfNode;
    // Per vertex of the merged mesh its influences (slot, weight), limited to four below.
    std::vector<std::vector<std::pair<int32_t, float>>> influences;
    // An attribute is kept only if all meshes of the node have it, because its array must run
    // parallel to the vertices: 100 vertices with uv merged with 50 without would leave 100 uvs
    // for 150 vertices. This must be settled before copying starts.
    bool normals = true, tangents = true, uv = true, colours = true;
    for (unsigned k = 0; k < node.mNumMeshes; ++k) {
      // The copying loop below uses these indices without testing them again.
      if (node.mMeshes[k] >= in.mNumMeshes) Fail("node '" + mesh.name + "' names a missing mesh");
      const aiMesh* m = in.mMeshes[node.mMeshes[k]];
      normals = normals && m->HasNormals();
      // Normals are required too, as the sign in w is computed from them.
      tangents = tangents && m->HasTangentsAndBitangents() && m->HasNormals();
      uv = uv && m->HasTextureCoords(0);
      colours = colours && m->HasVertexColors(0);
    }
    for (unsigned k = 0; k < node.mNumMeshes; ++k) {
      const aiMesh* m = in.mMeshes[node.mMeshes[k]];
      // Offset of this file mesh in the merged vertex list. After a mesh of 100 vertices, index 5
      // of the next one becomes 105.
      const size_t first = mesh.vertices.size();
      if (first + m->mNumVertices > static_cast<size_t>(INT32_MAX)) Fail("node '" + mesh.name + "' has too many vertices");
      for (unsigned v = 0; v < m->mNumVertices; ++v) {
        mesh.vertices.push_back(Point(m->mVertices[v], scale));
        if (normals) mesh.normals.push_back(Point(m->mNormals[v], 1.0f));
        if (tangents) {
          const aiVector3D& t = m->mTangents[v];
          const aiVector3D& b = m->mBitangents[v];
          const aiVector3D& n = m->mNormals[v];
          // The bitangent's side of the (normal, tangent) plane is the tangent's w.
          const float w = ((n ^ t) * b) < 0.0f ? -1.0f : 1.0f;
          mesh.tangents.push_back(Handedness::Tangent({t.x, t.y, t.z, w}));
        }
        if (uv) mesh.uv.push_back({m->mTextureCoords[0][v].x, m->mTextureCoords[0][v].y});
        if (colours) {
          const aiColor4D& c = m->mColors[0][v];
          mesh.colors.push_back(Color32(Color(c.r, c.g, c.b, c.a)));
        }
      }
      // Keeps the lists of earlier meshes and adds empty ones for the new vertices, so a vertex
      // without bones has an entry as well.
      influences.resize(mesh.vertices.size());
      std::vector<int32_t> triangles;
      triangles.reserve(static_cast<size_t>(m->mNumFaces) * 3);
      for (unsigned f = 0; f < m->mNumFaces; ++f) {
        const aiFace& face = m->mFaces[f];
        if (face.mNumIndices != 3) continue;  // points and lines are not drawn
        for (unsigned i = 0; i < 3; ++i) {
          if (face.mIndices[i] >= m->mNumVertices) Fail("mesh '" + std::string(m->mName.C_Str()) + "' has an index outside its vertices");
          triangles.push_back(static_cast<int32_t>(first + face.mIndices[i]));
        }
      }
      // The change of handedness mirrors the geometry and would turn front faces into back faces;
      // reversing the index order undoes that.
      Handedness::ReverseWinding(triangles);
      // Pushed even when no triangle was kept, so that sub-meshes and their materials stay
      // parallel.
      mesh.subMeshes.push_back(std::move(triangles));
      mesh.subMeshMaterials.push_back(m->mMaterialIndex < in.mNumMaterials ? static_cast<int32_t>(m->mMaterialIndex) : -1);
      for (unsigned b = 0; b < m->mNumBones; ++b) {
        const aiBone* bone = m->mBones[b];
        const auto found = nodeByName.find(bone->mName.C_Str());
        if (found == nodeByName.end()) Fail("bone '" + std::string(bone->mName.C_Str()) + "' names no node");
        // emplace inserts only for a new bone. The slot is the bone count before the push below,
        // so it indexes both bones and bindposes; a repeated bone keeps the first bind pose.
        auto [slot, added] = slotOfNode.emplace(found->second, static_cast<int32_t>(mesh.bones.size()));
        if (added) {
          mesh.bones.push_back(found->second);
          Matrix4x4 bind = Handedness::Matrix(FromAssimp(bone->mOffsetMatrix));
          // The offset matrix takes mesh space to bone space. Its translation is in file units and
          // must shrink or grow with the vertices, or the skin would come apart from its bones.
          bind.m03 *= scale;
          bind.m13 *= scale;
          bind.m23 *= scale;
          mesh.bindposes.push_back(bind);
        }
        for (unsigned w = 0; w < bone->mNumWeights; ++w) {
          const aiVertexWeight& vw = bone->mWeights[w];
          if (vw.mVertexId >= m->mNumVertices) Fail("bone '" + std::string(bone->mName.C_Str()) + "' weights a missing vertex");
          // Written as a negation so that NaN is dropped along with zero and negative weights.
          if (!(vw.mWeight > 0.0f)) continue;
          influences[first + vw.mVertexId].emplace_back(slot->second, vw.mWeight);
        }
      }
    }
    if (!mesh.bones.empty()) {
      mesh.boneWeights.reserve(mesh.vertices.size());
      for (auto& list : influences) {
        // Strongest first, so that the cut to four drops the weakest.
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        if (list.size() > 4) list.resize(4);
        float sum = 0.0f;
        for (const auto& [slot, weight] : list) sum += weight;
        std::array<std::pair<int32_t, float>, 4> four{};
        // The kept weights are rescaled to sum to 1: 0.3, 0.2, 0.2, 0.1, 0.1 loses its last entry,
        // sums to 0.8 and becomes 0.375, 0.25, 0.25, 0.125. Unfilled places stay slot 0 with
        // weight 0.
        for (size_t i = 0; i < list.size(); ++i) four[i] = {list[i].first, sum > 0.0f ? list[i].second / sum : 0.0f};
        mesh.boneWeights.push_back({four[0].second, four[1].second, four[2].second, four[3].second, four[0].first,
                                    four[1].first, four[2].first, four[3].first});
      }
      mesh.rootBone = RootBone(mesh.bones);
    }
    return mesh;
  }

  // The first bone with no other bone above it.
  int32_t RootBone(const std::vector<int32_t>& bones) const {
    for (int32_t bone : bones) {
      bool hasBoneAbove = false;
      // Climbs through every ancestor, so a bone is also found above nodes that are not bones
      // themselves.
      for (int32_t p = out.nodes[static_cast<size_t>(bone)].parent; p >= 0 && !hasBoneAbove; p = out.nodes[static_cast<size_t>(p)].parent) {
        hasBoneAbove = std::find(bones.begin(), bones.end(), p) != bones.end();
      }
      if (!hasBoneAbove) return bone;
    }
    // Needs a non-empty list; NodeMesh calls this only when the mesh has bones.
    return bones.front();
  }

  void Meshes() {
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i]->mNumMeshes == 0) continue;
      // Taken before the push, so it is the index the new mesh will get. A file mesh drawn by two
      // nodes is copied for each.
      out.nodes[i].mesh = static_cast<int32_t>(out.meshes.size());
      out.meshes.push_back(NodeMesh(*nodes[i]));
    }
  }

  void Animations() {
    for (unsigned a = 0; a < in.mNumAnimations; ++a) {
      const aiAnimation* source = in.mAnimations[a];
      if (source == nullptr) continue;
      // A rate of zero means the file states none, and 25 is used. Dividing by it turns ticks into
      // seconds: 50 ticks at 25 per second are 2 seconds.
      const double ticks = source->mTicksPerSecond > 0.0 ? source->mTicksPerSecond : 25.0;
      ModelAnimation animation;
      animation.name = source->mName.length > 0 ? source->mName.C_Str() : "animation" + std::to_string(a);
      animation.duration = static_cast<float>(source->mDuration / ticks);
      animation.frameRate = static_cast<float>(ticks);
      for (unsigned c = 0; c < source->mNumChannels; ++c) {
        const aiNodeAnim* channel = source->mChannels[c];
        const auto found = nodeByName.find(channel->mNodeName.C_Str());
        // Unlike a bone without a node, a channel without one is skipped and the rest of the
        // animation is kept.
        if (found == nodeByName.end()) continue;
        ModelChannel track;
        track.node = found->second;
        for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) {
          track.positions.times.push_back(static_cast<float>(channel->mPositionKeys[k].mTime / ticks));
          track.positions.values.push_back(Point(channel->mPositionKeys[k].mValue, scale));
        }
        for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) {
          const aiQuaternion& q = channel->mRotationKeys[k].mValue;
          track.rotations.times.push_back(static_cast<float>(channel->mRotationKeys[k].mTime / ticks));
          track.rotations.values.push_back(Quaternion::Normalize(Handedness::Rotation({q.x, q.y, q.z, q.w})));
        }
        for (unsigned k = 0; k < channel->mNumScalingKeys; ++k) {
          const aiVector3D& s = channel->mScalingKeys[k].mValue;
          track.scales.times.push_back(static_cast<float>(channel->mScalingKeys[k].mTime / ticks));
          // Scale keys are ratios, so the metre factor does not apply.
          track.scales.values.push_back({s.x, s.y, s.z});
        }
        animation.channels.push_back(std::move(track));
      }
      if (!animation.channels.empty()) out.animations.push_back(std::move(animation));
    }
  }
};

// assimp's binary glTF reader trusts the container's lengths (a chunk length beyond the file makes
// it read out of bounds), so a file that starts like a binary glTF has its container checked here
// first: version 2, the stated length equal to the file's, and every chunk inside it.
void CheckBinaryGltfContainer(const std::string& path, uint64_t fileSize) {
  std::ifstream in(path, std::ios::binary);
  uint32_t header[3] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return;  // shorter: not a GLB
  if (header[0] != 0x46546C67) return;                                    // "glTF"
  if (header[1] != 2) Fail("binary glTF version " + std::to_string(header[1]) + " is not read");
  if (header[2] != fileSize) Fail("binary glTF states " + std::to_string(header[2]) + " bytes but the file has " +
                                  std::to_string(fileSize));
  // Offset of the next chunk header, starting behind the 12-byte file header. A chunk of 20 bytes
  // moves it from 12 to 12 + 8 + 20 = 40, which ends the loop if the file has 40 bytes.
  uint64_t at = 12;
  while (at < fileSize) {
    uint32_t chunk[2] = {};
    // This must come before the next check, whose unsigned subtraction would wrap with fewer than
    // 8 bytes left.
    if (fileSize - at < 8 || !in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) Fail("binary glTF chunk header cut short");
    if (chunk[0] > fileSize - at - 8) Fail("binary glTF chunk longer than the file");
    // Widened first, because 8 plus a length near the 32-bit limit would overflow.
    at += 8 + static_cast<uint64_t>(chunk[0]);
    in.seekg(static_cast<std::streamoff>(at));
  }
}

// Leaves registered only the importers that claim the file's extension. Without this, a file
// its own importer rejects is offered to every other importer by content, and some of those read
// past their buffers on crafted input; a model file is read as what its name says it is.
void KeepImportersFor(Assimp::Importer& importer, const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // assimp lists extensions in lower case without the dot, so "Model.FBX" has to become "fbx".
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Collected first and removed afterwards, since unregistering shifts the list that GetImporter
  // indexes.
  std::vector<Assimp::BaseImporter*> others;
  bool claimed = false;
  for (size_t i = 0; i < importer.GetImporterCount(); ++i) {
    Assimp::BaseImporter* candidate = importer.GetImporter(i);
    std::set<std::string> extensions;
    candidate->GetExtensionList(extensions);
    if (!extension.empty() && extensions.count(extension) != 0) {
      claimed = true;
    } else {
      others.push_back(candidate);
    }
  }
  if (!claimed) Fail("'" + path + "' has no model file extension that can be read");
  for (Assimp::BaseImporter* other : others) {
    importer.UnregisterLoader(other);
    delete other;  // an unregistered importer is no longer the importer's to free
  }
}

}  // namespace

ModelScene ModelFileReader::Read(const std::string& path, const std::string& name) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // Must be tested before the size, which holds no real length after an error.
  if (ec) Fail("cannot read '" + path + "': " + ec.message());
  if (size > kMaxBytes) Fail("'" + path + "' is larger than " + std::to_string(kMaxBytes) + " bytes");
  CheckBinaryGltfContainer(path, size);

  Assimp::Importer importer;
  KeepImportersFor(importer, path);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
  importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
  // With SortByPType, meshes of mixed primitives are split by type and those of points or lines
  // are removed.
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  const unsigned flags = aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_LimitBoneWeights |
                         aiProcess_CalcTangentSpace | aiProcess_ValidateDataStructure;
  const aiScene* scene = importer.ReadFile(path, flags);
  if (scene == nullptr) Fail("'" + path + "' cannot be read: " + importer.GetErrorString());
  if ((scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || scene->mRootNode == nullptr) {
    Fail("'" + path + "' holds no complete scene");
  }

  Converter converter{*scene, MetresPerUnit(*scene), {}, {}, {}};
  converter.out.name = name;
  const aiNode& root = *scene->mRootNode;
  // The root may be left out only if that loses neither a transform nor a mesh.
  converter.Nodes(!IsIdentity(root.mTransformation) || root.mNumMeshes > 0);
  converter.Materials();
  converter.Meshes();
  converter.Animations();
  converter.out.Validate();
  // A member of a local is not moved implicitly on return, so without std::move the whole scene
  // would be copied.
  return std::move(converter.out);
}

}  // namespace engine
