/*
 * Turns a scene into an FBX file on disk. Initialize checks and keeps the target path, and Export
 * needs it to have succeeded. Export writes to a temporary file beside the target and renames it
 * once complete. Inside, BuildLayout first gives each object to be written a numeric id; the
 * Objects section then writes the records flat, and the Connections section rebuilds the hierarchy
 * by naming pairs of those ids. Both sections must therefore work from the same Layout, and the
 * scene must not change in between.
 */
#include "platform/fbx/FbxExporter.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/fbx/FbxBinaryWriter.h"

namespace engine::fbxout {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kFbxHeaderVersion = 1003;
constexpr std::int32_t kGlobalSettingsVersion = 1000;
constexpr std::int32_t kModelVersion = 232;
constexpr std::int32_t kCurveKeyVersion = 4008;
// Linear interpolation (0x4; the tangent bits of the default cubic key, 0x6100, kept). The take
// export thins its keys so that straight lines between kept keys reproduce every frame; a reader
// honouring the default cubic, auto-tangent flag would bend those lines and overshoot the held
// frames before a jump.
constexpr std::int32_t kKeyAttributeFlags = 0x6104;
// Ids count up from here and so stay clear of 0, which the layout uses for the scene's root, a
// missing attribute, a missing curve and a layer that was not found.
constexpr std::int64_t kFirstId = 1'000'000;
constexpr std::string_view kCreator = "appweave take export";

// Joins name and class with the bytes 0 and 1, so "Hip" and "Model" give 10 bytes. The separators
// are pushed one by one because a literal read as a C string would end at the NUL.
std::string ObjectName(std::string_view name, std::string_view objectClass) {
  std::string out(name);
  out.push_back('\0');
  out.push_back('\x01');
  out.append(objectClass);
  return out;
}

// The overloads let the C++ type of a value choose the property type in the file, so a time must
// arrive as int64 and an enum as int32.
void Value(FbxBinaryWriter& w, std::int32_t v) { w.Int32(v); }
void Value(FbxBinaryWriter& w, std::int64_t v) { w.Int64(v); }
void Value(FbxBinaryWriter& w, double v) { w.Double(v); }

// One Properties70 entry: name, type, label and flag texts (the ones readers check), values.
template <typename... Values>
void Property(FbxBinaryWriter& w, std::string_view name, std::string_view type, std::string_view label,
              std::string_view flags, Values... values) {
  // The four texts come first, then the fold writes the values from left to right; a vector entry
  // thus has seven properties in one node.
  w.BeginNode("P");
  w.String(name);
  w.String(type);
  w.String(label);
  w.String(flags);
  (Value(w, values), ...);
  w.EndNode();
}
void PropertyInt(FbxBinaryWriter& w, std::string_view name, std::int32_t value) {
  Property(w, name, "int", "Integer", "", value);
}
void PropertyEnum(FbxBinaryWriter& w, std::string_view name, std::int32_t value) {
  Property(w, name, "enum", "", "", value);
}
void PropertyDouble(FbxBinaryWriter& w, std::string_view name, double value) {
  Property(w, name, "double", "Number", "", value);
}
void PropertyTime(FbxBinaryWriter& w, std::string_view name, std::int64_t value) {
  Property(w, name, "KTime", "Time", "", value);
}
// The name is also passed as the type, which fits properties such as "Lcl Rotation" whose type
// text equals their name. Flag "A" marks the property as animatable.
void PropertyVector(FbxBinaryWriter& w, std::string_view name, const FbxDouble3& value) {
  Property(w, name, name, "", "A", value[0], value[1], value[2]);
}
void PropertyChannel(FbxBinaryWriter& w, std::string_view name, double value) {
  Property(w, name, "Number", "", "A", value);
}

void Scalar(FbxBinaryWriter& w, std::string_view name, std::int32_t value) {
  w.BeginNode(name);
  w.Int32(value);
  w.EndNode();
}
void Text(FbxBinaryWriter& w, std::string_view name, std::string_view value) {
  w.BeginNode(name);
  w.String(value);
  w.EndNode();
}

// One scene node with its ids. The pointer is borrowed from the scene; attributeId stays 0 for a
// node without a skeleton attribute.
struct NodeEntry {
  const FbxNode* node = nullptr;
  std::int64_t modelId = 0;
  std::int64_t attributeId = 0;
  std::int64_t parentId = 0;  // 0: the scene's root
};

// One curve node with what is needed to link it to its layer and to the named property of its
// model. A 0 in curveIds marks a channel without a curve.
struct CurveNodeEntry {
  const FbxAnimCurveNode* curveNode = nullptr;
  std::int64_t id = 0;
  std::int64_t layerId = 0;
  std::int64_t modelId = 0;
  const char* property = nullptr;
  std::array<std::int64_t, 3> curveIds{};
};

// The order of the vectors matters: parents come before their children in nodes, and layers are
// grouped by stack in stack order, which WriteConnections counts on.
struct Layout {
  std::vector<NodeEntry> nodes;
  std::vector<std::pair<const FbxAnimStack*, std::int64_t>> stacks;
  std::vector<std::pair<const FbxAnimLayer*, std::int64_t>> layers;
  std::vector<CurveNodeEntry> curveNodes;
};

// Returns 0 for a layer that no stack holds; BuildLayout then skips its curve nodes.
std::int64_t LayerId(const Layout& layout, const FbxAnimLayer* layer) {
  for (const auto& [l, id] : layout.layers) {
    if (l == layer) return id;
  }
  return 0;
}

// Assigns ids: nodes in pre-order below the scene's root, then stacks, layers and curves.
Layout BuildLayout(const FbxScene& scene) {
  Layout layout;
  std::int64_t next = kFirstId;
  // An explicit stack replaces recursion, so a deep skeleton does not use up the call stack.
  // Children are pushed last to first so that they pop in their own order. For root children A and
  // B, where A has child A1 and none has an attribute, the ids are A 1000000, A1 1000001, B
  // 1000002.
  std::vector<std::pair<const FbxNode*, std::int64_t>> pending;
  const FbxNode* root = scene.GetRootNode();
  for (int c = root->GetChildCount() - 1; c >= 0; --c) pending.emplace_back(root->GetChild(c), 0);
  while (!pending.empty()) {
    // Copied out, not bound by reference, because pop_back destroys the element.
    const auto [node, parentId] = pending.back();
    pending.pop_back();
    NodeEntry entry{node, next++, 0, parentId};
    if (node->GetNodeAttribute() != nullptr) entry.attributeId = next++;
    layout.nodes.push_back(entry);
    // Children are pushed only now that this node has its id, so each carries a finished parent
    // id.
    for (int c = node->GetChildCount() - 1; c >= 0; --c) pending.emplace_back(node->GetChild(c), entry.modelId);
  }
  for (const auto& stack : scene.Stacks()) {
    layout.stacks.emplace_back(stack.get(), next++);
    for (const FbxAnimLayer* layer : stack->Layers()) layout.layers.emplace_back(layer, next++);
  }
  // Must run after the stacks, since LayerId searches the layers collected there.
  for (const NodeEntry& entry : layout.nodes) {
    for (const FbxPropertyDouble3* property :
         {&entry.node->LclTranslation, &entry.node->LclRotation, &entry.node->LclScaling}) {
      for (const auto& [layer, curveNode] : property->CurveNodes()) {
        const std::int64_t layerId = LayerId(layout, layer);
        if (layerId == 0) continue;  // a layer of no stack is not written
        // The curve node takes its id before its curves do. With only X and Z present and the next
        // id n, the node gets n and curveIds becomes n+1, 0, n+2.
        CurveNodeEntry c{curveNode.get(), next++, layerId, entry.modelId, property->GetName(), {}};
        for (int k = 0; k < 3; ++k) {
          if (curveNode->GetCurve(k) != nullptr) c.curveIds[static_cast<std::size_t>(k)] = next++;
        }
        layout.curveNodes.push_back(c);
      }
    }
  }
  return layout;
}

// Gives the class text that WriteModel puts in both the attribute and the model record. A node
// without a skeleton is "Null"; eLimbNode leaves the switch and shares the last return with values
// outside the enum.
const char* SkeletonClass(const FbxSkeleton* skeleton) {
  if (skeleton == nullptr) return "Null";
  switch (skeleton->GetSkeletonType()) {
    case FbxSkeleton::eRoot: return "Root";
    case FbxSkeleton::eLimb: return "Limb";
    case FbxSkeleton::eEffector: return "Effector";
    case FbxSkeleton::eLimbNode: break;
  }
  return "LimbNode";
}

void WriteHeader(FbxBinaryWriter& w) {
  w.BeginNode("FBXHeaderExtension");
  Scalar(w, "FBXHeaderVersion", kFbxHeaderVersion);
  Scalar(w, "FBXVersion", static_cast<std::int32_t>(FbxBinaryWriter::kVersion));
  Text(w, "Creator", kCreator);
  w.EndNode();
  Text(w, "Creator", kCreator);
}

void WriteGlobalSettings(FbxBinaryWriter& w, const FbxScene& scene) {
  const FbxGlobalSettings& settings = scene.GetGlobalSettings();
  // The file has one global time span, taken from the first stack; without a stack it stays 0 to
  // 0.
  FbxTimeSpan span;
  if (!scene.Stacks().empty()) span = scene.Stacks().front()->GetLocalTimeSpan();
  w.BeginNode("GlobalSettings");
  Scalar(w, "Version", kGlobalSettingsVersion);
  w.BeginNode("Properties70");
  PropertyInt(w, "UpAxis", 1);
  PropertyInt(w, "UpAxisSign", 1);
  PropertyInt(w, "FrontAxis", 2);
  PropertyInt(w, "FrontAxisSign", 1);
  PropertyInt(w, "CoordAxis", 0);
  PropertyInt(w, "CoordAxisSign", 1);
  PropertyInt(w, "OriginalUpAxis", 1);
  PropertyInt(w, "OriginalUpAxisSign", 1);
  PropertyDouble(w, "UnitScaleFactor", settings.GetSystemUnit().GetScaleFactor());
  PropertyDouble(w, "OriginalUnitScaleFactor", settings.GetSystemUnit().GetScaleFactor());
  PropertyEnum(w, "TimeMode", settings.GetTimeMode());
  PropertyTime(w, "TimeSpanStart", span.start.Get());
  PropertyTime(w, "TimeSpanStop", span.stop.Get());
  PropertyDouble(w, "CustomFrameRate", -1.0);
  w.EndNode();
  w.EndNode();
}

// Writes the attribute, if there is one, and the model as sibling records; only WriteConnections
// ties them together. In each record the id, name and class come before any child node, as the
// writer requires.
void WriteModel(FbxBinaryWriter& w, const NodeEntry& entry) {
  const FbxNode& node = *entry.node;
  const char* objectClass = SkeletonClass(node.GetNodeAttribute());
  if (entry.attributeId != 0) {
    w.BeginNode("NodeAttribute");
    w.Int64(entry.attributeId);
    w.String(ObjectName(node.GetNodeAttribute()->GetName(), "NodeAttribute"));
    w.String(objectClass);
    Text(w, "TypeFlags", "Skeleton");
    w.EndNode();
  }
  w.BeginNode("Model");
  w.Int64(entry.modelId);
  w.String(ObjectName(node.GetName(), "Model"));
  w.String(objectClass);
  Scalar(w, "Version", kModelVersion);
  w.BeginNode("Properties70");
  PropertyVector(w, node.LclTranslation.GetName(), node.LclTranslation.Get());
  PropertyVector(w, node.LclRotation.GetName(), node.LclRotation.Get());
  PropertyVector(w, node.LclScaling.GetName(), node.LclScaling.Get());
  w.EndNode();
  w.BeginNode("Shading");
  w.Bool(true);
  w.EndNode();
  Text(w, "Culling", "CullingOff");
  w.EndNode();
}

// The curve's name is empty, so readers find it by id through its connection. Times and values are
// two arrays of equal length, matched by index.
void WriteCurve(FbxBinaryWriter& w, std::int64_t id, const FbxAnimCurve& curve, double defaultValue) {
  w.BeginNode("AnimationCurve");
  w.Int64(id);
  w.String(ObjectName("", "AnimCurve"));
  w.String("");
  w.BeginNode("Default");
  w.Double(defaultValue);
  w.EndNode();
  Scalar(w, "KeyVer", kCurveKeyVersion);
  w.BeginNode("KeyTime");
  w.Int64Array(curve.Times());
  w.EndNode();
  w.BeginNode("KeyValueFloat");
  w.FloatArray(curve.Values());
  w.EndNode();
  // The key attributes are stored once and shared: one flags entry, one group of four floats and a
  // reference count equal to the number of keys. A curve of 120 keys writes a count of 120, not
  // 120 flags. The counts must add up to the number of keys.
  const std::array<std::int32_t, 1> flags{kKeyAttributeFlags};
  w.BeginNode("KeyAttrFlags");
  w.Int32Array(flags);
  w.EndNode();
  const std::array<float, 4> data{};
  w.BeginNode("KeyAttrDataFloat");
  w.FloatArray(data);
  w.EndNode();
  const std::array<std::int32_t, 1> count{curve.KeyGetCount()};
  w.BeginNode("KeyAttrRefCount");
  w.Int32Array(count);
  w.EndNode();
  w.EndNode();
}

// Stacks, layers, curve nodes and curves all go side by side into the open Objects node, so the
// caller must have begun it.
void WriteAnimation(FbxBinaryWriter& w, const Layout& layout) {
  for (const auto& [stack, id] : layout.stacks) {
    const FbxTimeSpan span = stack->GetLocalTimeSpan();
    w.BeginNode("AnimationStack");
    w.Int64(id);
    w.String(ObjectName(stack->GetName(), "AnimStack"));
    w.String("");
    w.BeginNode("Properties70");
    PropertyTime(w, "LocalStart", span.start.Get());
    PropertyTime(w, "LocalStop", span.stop.Get());
    PropertyTime(w, "ReferenceStart", span.start.Get());
    PropertyTime(w, "ReferenceStop", span.stop.Get());
    w.EndNode();
    w.EndNode();
  }
  for (const auto& [layer, id] : layout.layers) {
    w.BeginNode("AnimationLayer");
    w.Int64(id);
    w.String(ObjectName(layer->GetName(), "AnimLayer"));
    w.String("");
    w.BeginNode("Properties70");
    w.EndNode();
    w.EndNode();
  }
  // Index k picks the channel name, default, curve and id alike. WriteConnections links curves by
  // these same names, so the two tables must agree.
  static constexpr std::array<const char*, 3> kChannels{"d|X", "d|Y", "d|Z"};
  for (const CurveNodeEntry& c : layout.curveNodes) {
    w.BeginNode("AnimationCurveNode");
    w.Int64(c.id);
    w.String(ObjectName(c.curveNode->GetName(), "AnimCurveNode"));
    w.String("");
    w.BeginNode("Properties70");
    // All three channels are written even when some have no curve, so an unanimated channel still
    // carries its default, such as 1 for an untouched scale.
    for (std::size_t k = 0; k < 3; ++k) PropertyChannel(w, kChannels[k], c.curveNode->Defaults()[k]);
    w.EndNode();
    w.EndNode();
    for (int k = 0; k < 3; ++k) {
      const FbxAnimCurve* curve = c.curveNode->GetCurve(k);
      if (curve != nullptr) {
        WriteCurve(w, c.curveIds[static_cast<std::size_t>(k)], *curve,
                   c.curveNode->Defaults()[static_cast<std::size_t>(k)]);
      }
    }
  }
}

// Links source, the child side, to destination. Without a property the link is object to object,
// "OO"; with one it is object to property, "OP", and the property name follows the two ids.
void Connect(FbxBinaryWriter& w, std::int64_t source, std::int64_t destination, const char* property = nullptr) {
  w.BeginNode("C");
  w.String(property != nullptr ? "OP" : "OO");
  w.Int64(source);
  w.Int64(destination);
  if (property != nullptr) w.String(property);
  w.EndNode();
}

void WriteConnections(FbxBinaryWriter& w, const Layout& layout) {
  static constexpr std::array<const char*, 3> kChannels{"d|X", "d|Y", "d|Z"};
  w.BeginNode("Connections");
  for (const NodeEntry& entry : layout.nodes) {
    // A top-level node has parent id 0, which connects it to the scene's root; the root itself
    // gets no record.
    Connect(w, entry.modelId, entry.parentId);
    if (entry.attributeId != 0) Connect(w, entry.attributeId, entry.modelId);
  }
  // Runs on across stacks instead of restarting. With two layers in the first stack and one in the
  // second, entries 0 and 1 go to the first and entry 2 to the second, matching the order in
  // BuildLayout.
  std::size_t layerIndex = 0;
  for (const auto& [stack, stackId] : layout.stacks) {
    for (std::size_t k = 0; k < stack->Layers().size(); ++k) Connect(w, layout.layers[layerIndex++].second, stackId);
  }
  for (const CurveNodeEntry& c : layout.curveNodes) {
    // A curve node needs both links: one puts it in its layer, the other says which property of
    // which model it drives.
    Connect(w, c.id, c.layerId);
    Connect(w, c.id, c.modelId, c.property);
    for (std::size_t k = 0; k < 3; ++k) {
      // An id of 0 means no curve was written, and a link from it would name the root.
      if (c.curveIds[k] != 0) Connect(w, c.curveIds[k], c.id, kChannels[k]);
    }
  }
  w.EndNode();
}

// Repeats each stack's name and span in the Takes section. "Current" names the first stack, or is
// empty when there is none.
void WriteTakes(FbxBinaryWriter& w, const Layout& layout) {
  w.BeginNode("Takes");
  Text(w, "Current", layout.stacks.empty() ? std::string_view() : layout.stacks.front().first->GetName());
  for (const auto& [stack, id] : layout.stacks) {
    const FbxTimeSpan span = stack->GetLocalTimeSpan();
    w.BeginNode("Take");
    w.String(stack->GetName());
    Text(w, "FileName", stack->GetName() + ".tak");
    w.BeginNode("LocalTime");
    w.Int64(span.start.Get());
    w.Int64(span.stop.Get());
    w.EndNode();
    w.BeginNode("ReferenceTime");
    w.Int64(span.start.Get());
    w.Int64(span.stop.Get());
    w.EndNode();
    w.EndNode();
  }
  w.EndNode();
}

// The layout comes first because later sections share its ids. Constructing the writer already
// emits the file header, so it must precede every section, and Finish must follow the last one.
// Errors leave as exceptions for Export to handle.
void WriteScene(std::ostream& out, const FbxScene& scene) {
  const Layout layout = BuildLayout(scene);
  FbxBinaryWriter w(out);
  WriteHeader(w);
  WriteGlobalSettings(w, scene);
  w.BeginNode("Objects");
  for (const NodeEntry& entry : layout.nodes) WriteModel(w, entry);
  WriteAnimation(w, layout);
  w.EndNode();
  WriteConnections(w, layout);
  WriteTakes(w, layout);
  w.Finish();
}

// Staying in the target's folder keeps the later rename within one file system. The atomic counter
// gives each call in this process its own name, such as "walk.fbx.part0" and then
// "walk.fbx.part1".
std::string TemporarySibling(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".part" + std::to_string(counter.fetch_add(1));
}

}  // namespace

std::unique_ptr<FbxExporter> FbxExporter::Create(FbxManager& /*manager*/, std::string_view name) {
  return std::make_unique<FbxExporter>(std::string(name));
}

// Only checks and stores; no file is opened yet. The path is cleared first, so after a failed call
// Export refuses to run instead of using an earlier target. The one accepted format is -1, and a
// missing folder is reported, not created.
bool FbxExporter::Initialize(const std::string& path, int fileFormat, FbxIOSettings* /*settings*/) {
  status_.Clear();
  path_.clear();
  if (fileFormat != -1) {
    status_.SetError("Unknown file format " + std::to_string(fileFormat));
    return false;
  }
  if (path.empty()) {
    status_.SetError("No file name");
    return false;
  }
  // With an error code the file system checks do not throw; a path that cannot be examined counts
  // as not being a folder.
  std::error_code error;
  const fs::path target(path);
  if (fs::is_directory(target, error)) {
    status_.SetError("Path is a folder: " + path);
    return false;
  }
  // A bare name such as "walk.fbx" has an empty parent path, which is not a folder, so the current
  // folder is checked instead.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, error)) {
    status_.SetError("Folder does not exist: " + folder.string());
    return false;
  }
  path_ = path;
  return true;
}

// Reports failure through the return value and the status text. The path is kept, so a further
// Export writes to the same target again.
bool FbxExporter::Export(const FbxScene& scene) {
  status_.Clear();
  if (path_.empty()) {
    status_.SetError("Exporter not initialised");
    return false;
  }
  const std::string temporary = TemporarySibling(path_);
  try {
    {
      // The inner scope ends the stream's life before the rename, and before the handler's remove
      // if something throws; some platforms refuse to move or delete an open file.
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      if (!out) throw std::runtime_error("Cannot create " + temporary);
      // Turned on only after the open check, so a failed open gets the message with the path. From
      // here a failed write, such as on a full disk, throws at once.
      out.exceptions(std::ios::badbit | std::ios::failbit);
      WriteScene(out, scene);
      // Closed by hand because the last buffered bytes are flushed here and a failure must throw;
      // the destructor would swallow it.
      out.close();
    }
    // The target is first touched here, so an export that fails earlier leaves an existing file as
    // it was. The rename replaces such a file.
    fs::rename(temporary, path_);
    return true;
  } catch (const std::exception& e) {
    // A failed cleanup must neither throw out of the handler nor hide the first error, so its
    // result is dropped.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    status_.SetError(e.what());
    return false;
  }
}

}  // namespace engine::fbxout
