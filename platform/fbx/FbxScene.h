#pragma once
// The read side of an FBX scene, in the shape of the calls the avatar source info makes:
// a manager, an importer that fills a scene, the scene's global settings (its system unit), its
// node tree (name, node attribute type, local translation, rotation and scaling, children in file
// order) and its members. Built over assimp's FBX reader.
//
// Where assimp's reading differs from a full FBX library, and what stands in:
// - Node attributes: a node that draws meshes is eMesh, a node a mesh is skinned to is
//   eSkeleton, a node marked as a null node in the file (assimp's node metadata "IsNull") is
//   eNull; any other node has no attribute.
// - Pivot nodes are folded into their nodes, so LclTranslation/LclRotation/LclScaling are each
//   node's whole local transform decomposed: translation, rotation as X-then-Y-then-Z Euler
//   angles in degrees, scaling. The file's raw rotation properties (with pre- and
//   post-rotations and other orders) are not available.
// - The scene's member order is the node tree's pre-order (the root first).
// - The system unit comes from the file's UnitScaleFactor (centimetres per unit); values are not
//   scaled.
// - Only FBX files (binary or text) are accepted by Initialize.
// Any thread; one manager and its objects are used by one thread at a time.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using FbxDouble3 = std::array<double, 3>;

// A unit of length, as centimetres per unit.
class FbxSystemUnit {
 public:
  explicit constexpr FbxSystemUnit(double centimetresPerUnit) : scaleFactor_(centimetresPerUnit) {}
  constexpr double GetScaleFactor() const { return scaleFactor_; }
  friend constexpr bool operator==(FbxSystemUnit a, FbxSystemUnit b) { return a.scaleFactor_ == b.scaleFactor_; }

  static const FbxSystemUnit cm;
  static const FbxSystemUnit m;

 private:
  double scaleFactor_;
};

class FbxGlobalSettings {
 public:
  FbxSystemUnit GetSystemUnit() const { return unit_; }
  void SetSystemUnit(FbxSystemUnit unit) { unit_ = unit; }

 private:
  FbxSystemUnit unit_ = FbxSystemUnit::cm;
};

class FbxNodeAttribute {
 public:
  // The numbering of node attribute types (only the first values are produced here).
  enum EType { eUnknown = 0, eNull = 1, eMarker = 2, eSkeleton = 3, eMesh = 4 };
  explicit FbxNodeAttribute(EType type) : type_(type) {}
  EType GetAttributeType() const { return type_; }

 private:
  EType type_;
};

// A node's local property of three doubles.
class FbxPropertyDouble3 {
 public:
  FbxDouble3 Get() const { return value_; }
  void Set(const FbxDouble3& value) { value_ = value; }

 private:
  FbxDouble3 value_{};
};

// Base of scene members.
class FbxObject {
 public:
  virtual ~FbxObject() = default;
  const char* GetName() const { return name_.c_str(); }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  std::string name_;
};

class FbxNode : public FbxObject {
 public:
  // Null when the node has no attribute.
  FbxNodeAttribute* GetNodeAttribute() const { return attribute_.get(); }
  void SetNodeAttribute(FbxNodeAttribute::EType type) { attribute_ = std::make_unique<FbxNodeAttribute>(type); }
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  // Null for an index out of range.
  FbxNode* GetChild(int index) const;
  FbxNode* AddChild(std::unique_ptr<FbxNode> child);

  FbxPropertyDouble3 LclTranslation;
  FbxPropertyDouble3 LclRotation;  // degrees
  FbxPropertyDouble3 LclScaling;

 private:
  std::unique_ptr<FbxNodeAttribute> attribute_;
  std::vector<std::unique_ptr<FbxNode>> children_;
};

class FbxIOSettings {};

class FbxManager {
 public:
  static std::unique_ptr<FbxManager> Create() { return std::make_unique<FbxManager>(); }
  FbxIOSettings* GetIOSettings() { return &settings_; }

 private:
  FbxIOSettings settings_;
};

class FbxScene : public FbxObject {
 public:
  static std::unique_ptr<FbxScene> Create(FbxManager& manager, std::string_view name);

  FbxGlobalSettings& GetGlobalSettings() { return settings_; }
  // Null until the scene was filled.
  FbxNode* GetRootNode() const { return root_.get(); }
  int GetMemberCount() const { return static_cast<int>(members_.size()); }
  // Null for an index out of range.
  FbxObject* GetMember(int index) const;

  // Replaces the content (the importer's call).
  void SetContent(std::unique_ptr<FbxNode> root, FbxSystemUnit unit);

 private:
  FbxGlobalSettings settings_;
  std::unique_ptr<FbxNode> root_;
  std::vector<FbxNode*> members_;
};

class FbxImporter : public FbxObject {
 public:
  static std::unique_ptr<FbxImporter> Create(FbxManager& manager, std::string_view name);

  // True when path names a readable FBX file (fileFormat -1: detect; only FBX is known).
  bool Initialize(const std::string& path, int fileFormat = -1, FbxIOSettings* settings = nullptr);
  // Reads the initialised file into scene; false (with the reason in GetStatusText) when it
  // cannot.
  bool Import(FbxScene& scene);
  const std::string& GetStatusText() const { return status_; }

 private:
  std::string path_;
  std::string status_;
};

}  // namespace engine
