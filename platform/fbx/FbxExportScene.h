#pragma once
// The write side of an FBX scene, in the shape of the calls a skeleton-animation exporter makes of
// an FBX library: a manager, a scene with global settings (system unit, time mode), skeleton
// nodes with local translation, rotation and scaling, one animation stack with its layers, and
// per node property a curve node with X, Y and Z curves of float keys. FbxExporter (FbxExporter.h)
// writes such a scene as a binary FBX 7.4 file.
//
// Objects are created through the scene, which owns them; pointers stay valid while the scene
// lives. Any thread; one scene is used by one thread at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fbx/FbxScene.h"

namespace engine::fbxout {

using engine::FbxDouble3;
using engine::FbxSystemUnit;

inline constexpr const char* FBXSDK_CURVENODE_COMPONENT_X = "X";
inline constexpr const char* FBXSDK_CURVENODE_COMPONENT_Y = "Y";
inline constexpr const char* FBXSDK_CURVENODE_COMPONENT_Z = "Z";
inline constexpr const char* IOSROOT = "IOSRoot";

// A point in time in FBX ticks (46,186,158,000 per second).
class FbxTime {
 public:
  static constexpr std::int64_t kTicksPerSecond = 46'186'158'000;
  // The library's time modes that matter here (others are not produced).
  enum EMode { eDefaultMode = 0, eFrames120 = 1, eFrames100 = 2, eFrames60 = 3, eFrames50 = 4, eFrames48 = 5,
               eFrames30 = 6 };

  constexpr FbxTime() = default;
  explicit constexpr FbxTime(std::int64_t ticks) : ticks_(ticks) {}
  // Frames per second of a mode; 0 for eDefaultMode and unknown modes.
  static constexpr double FrameRate(int mode) {
    constexpr std::array<double, 7> kRates{0.0, 120.0, 100.0, 60.0, 50.0, 48.0, 30.0};
    return mode >= 0 && mode < static_cast<int>(kRates.size()) ? kRates[static_cast<std::size_t>(mode)] : 0.0;
  }
  // Frame `frame` of a mode with a whole number of ticks per frame (all the modes above).
  static constexpr FbxTime FromFrame(std::int64_t frame, int mode) {
    const auto rate = static_cast<std::int64_t>(FrameRate(mode));
    return FbxTime(rate > 0 ? frame * (kTicksPerSecond / rate) : 0);
  }
  constexpr std::int64_t Get() const { return ticks_; }
  friend constexpr auto operator<=>(FbxTime, FbxTime) = default;

 private:
  std::int64_t ticks_ = 0;
};

struct FbxTimeSpan {
  FbxTime start;
  FbxTime stop;
};

// Keys of one float channel, kept in ascending time.
class FbxAnimCurve {
 public:
  void KeyModifyBegin() { ++modifyBegins_; }
  void KeyModifyEnd() { ++modifyEnds_; }
  // Index of the key at time: a new key (value 0) is inserted in time order, an existing key at
  // that time is reused.
  int KeyAdd(FbxTime time);
  int KeyGetCount() const { return static_cast<int>(times_.size()); }
  // Moves key index to time and sets its value; false for an index out of range.
  bool KeySet(int index, FbxTime time, float value);
  FbxTime KeyGetTime(int index) const { return FbxTime(times_.at(static_cast<std::size_t>(index))); }
  float KeyGetValue(int index) const { return values_.at(static_cast<std::size_t>(index)); }
  void KeySetValue(int index, float value) { values_.at(static_cast<std::size_t>(index)) = value; }

  const std::vector<std::int64_t>& Times() const { return times_; }
  const std::vector<float>& Values() const { return values_; }
  // How often the key editing was opened and closed (both should be 1 after a write).
  int ModifyBegins() const { return modifyBegins_; }
  int ModifyEnds() const { return modifyEnds_; }

 private:
  std::vector<std::int64_t> times_;
  std::vector<float> values_;
  int modifyBegins_ = 0;
  int modifyEnds_ = 0;
};

// The X, Y and Z curves of one animated node property on one layer.
class FbxAnimCurveNode {
 public:
  FbxAnimCurveNode(std::string name, FbxDouble3 defaults) : name_(std::move(name)), defaults_(defaults) {}
  const std::string& GetName() const { return name_; }
  const FbxDouble3& Defaults() const { return defaults_; }
  // Channel 0..2; null when that curve was not created.
  FbxAnimCurve* GetCurve(int channel) const { return curves_.at(static_cast<std::size_t>(channel)).get(); }
  FbxAnimCurve& CreateCurve(int channel);

 private:
  std::string name_;
  FbxDouble3 defaults_;
  std::array<std::unique_ptr<FbxAnimCurve>, 3> curves_;
};

class FbxAnimLayer {
 public:
  explicit FbxAnimLayer(std::string name) : name_(std::move(name)) {}
  const std::string& GetName() const { return name_; }

 private:
  std::string name_;
};

class FbxScene;

class FbxAnimStack {
 public:
  explicit FbxAnimStack(std::string name) : name_(std::move(name)) {}
  static FbxAnimStack* Create(FbxScene& scene, std::string_view name);
  const std::string& GetName() const { return name_; }
  void SetLocalTimeSpan(FbxTimeSpan span) { span_ = span; }
  FbxTimeSpan GetLocalTimeSpan() const { return span_; }
  // FbxCollection::AddMember for layers.
  void AddMember(FbxAnimLayer* layer) { layers_.push_back(layer); }
  const std::vector<FbxAnimLayer*>& Layers() const { return layers_; }

 private:
  std::string name_;
  FbxTimeSpan span_;
  std::vector<FbxAnimLayer*> layers_;
};

class FbxSkeleton {
 public:
  enum EType { eRoot = 0, eLimb = 1, eLimbNode = 2, eEffector = 3 };
  explicit FbxSkeleton(std::string name) : name_(std::move(name)) {}
  static FbxSkeleton* Create(FbxScene& scene, std::string_view name);
  const std::string& GetName() const { return name_; }
  void SetSkeletonType(EType type) { type_ = type; }
  EType GetSkeletonType() const { return type_; }

 private:
  std::string name_;
  EType type_ = eRoot;
};

// An animatable property of three doubles ("Lcl Translation", "Lcl Rotation", "Lcl Scaling").
class FbxPropertyDouble3 {
 public:
  FbxPropertyDouble3(const char* name, const char* curveNodeName, FbxDouble3 value)
      : name_(name), curveNodeName_(curveNodeName), value_(value) {}
  FbxPropertyDouble3(const FbxPropertyDouble3&) = delete;
  FbxPropertyDouble3& operator=(const FbxPropertyDouble3&) = delete;

  const char* GetName() const { return name_; }
  FbxDouble3 Get() const { return value_; }
  void Set(const FbxDouble3& value) { value_ = value; }
  // The curve of a component ("X", "Y" or "Z") on layer; created (with its curve node) when
  // create is set, else null when missing. Null for an unknown component.
  FbxAnimCurve* GetCurve(FbxAnimLayer* layer, const char* component, bool create = false);
  // Null when no curve of this property exists on layer.
  FbxAnimCurveNode* GetCurveNode(FbxAnimLayer* layer) const;
  // Every (layer, curve node) pair, in creation order.
  const std::vector<std::pair<FbxAnimLayer*, std::unique_ptr<FbxAnimCurveNode>>>& CurveNodes() const {
    return curveNodes_;
  }

 private:
  const char* name_;
  const char* curveNodeName_;
  FbxDouble3 value_;
  std::vector<std::pair<FbxAnimLayer*, std::unique_ptr<FbxAnimCurveNode>>> curveNodes_;
};

class FbxNode {
 public:
  explicit FbxNode(std::string name) : name_(std::move(name)) {}
  FbxNode(const FbxNode&) = delete;
  FbxNode& operator=(const FbxNode&) = delete;
  static FbxNode* Create(FbxScene& scene, std::string_view name);

  const std::string& GetName() const { return name_; }
  // Appends child (a node of the same scene without a parent); false otherwise.
  bool AddChild(FbxNode* child);
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  FbxNode* GetChild(int index) const;
  FbxNode* GetParent() const { return parent_; }
  void SetNodeAttribute(FbxSkeleton* attribute) { attribute_ = attribute; }
  FbxSkeleton* GetNodeAttribute() const { return attribute_; }

  FbxPropertyDouble3 LclTranslation{"Lcl Translation", "T", {0.0, 0.0, 0.0}};
  FbxPropertyDouble3 LclRotation{"Lcl Rotation", "R", {0.0, 0.0, 0.0}};  // degrees, X then Y then Z
  FbxPropertyDouble3 LclScaling{"Lcl Scaling", "S", {1.0, 1.0, 1.0}};

 private:
  std::string name_;
  FbxNode* parent_ = nullptr;
  std::vector<FbxNode*> children_;
  FbxSkeleton* attribute_ = nullptr;
};

class FbxGlobalSettings {
 public:
  void SetSystemUnit(FbxSystemUnit unit) { unit_ = unit; }
  FbxSystemUnit GetSystemUnit() const { return unit_; }
  void SetTimeMode(FbxTime::EMode mode) { timeMode_ = mode; }
  FbxTime::EMode GetTimeMode() const { return timeMode_; }

 private:
  FbxSystemUnit unit_ = FbxSystemUnit::cm;
  FbxTime::EMode timeMode_ = FbxTime::eFrames30;
};

class FbxIOSettings {};

class FbxManager {
 public:
  static std::unique_ptr<FbxManager> Create() { return std::make_unique<FbxManager>(); }
  void SetIOSettings(FbxIOSettings* settings) { ioSettings_ = settings; }
  FbxIOSettings* GetIOSettings() const { return ioSettings_; }

 private:
  FbxIOSettings* ioSettings_ = nullptr;
};

class FbxScene {
 public:
  explicit FbxScene(std::string name);
  FbxScene(const FbxScene&) = delete;
  FbxScene& operator=(const FbxScene&) = delete;
  static std::unique_ptr<FbxScene> Create(FbxManager& manager, std::string_view name);

  const std::string& GetName() const { return name_; }
  FbxGlobalSettings& GetGlobalSettings() { return settings_; }
  const FbxGlobalSettings& GetGlobalSettings() const { return settings_; }
  // The scene's own root; the exported nodes are its descendants.
  FbxNode* GetRootNode() const { return root_.get(); }
  FbxAnimLayer* CreateAnimLayer(std::string_view name);
  const std::vector<std::unique_ptr<FbxAnimStack>>& Stacks() const { return stacks_; }

 private:
  friend class FbxNode;
  friend class FbxSkeleton;
  friend class FbxAnimStack;

  std::string name_;
  FbxGlobalSettings settings_;
  std::unique_ptr<FbxNode> root_;
  std::vector<std::unique_ptr<FbxNode>> nodes_;
  std::vector<std::unique_ptr<FbxSkeleton>> skeletons_;
  std::vector<std::unique_ptr<FbxAnimStack>> stacks_;
  std::vector<std::unique_ptr<FbxAnimLayer>> layers_;
};

// FbxAnimLayer::Create in the library's shape.
inline FbxAnimLayer* CreateAnimLayer(FbxScene& scene, std::string_view name) { return scene.CreateAnimLayer(name); }

// Unrolls Euler rotation curves: each key after the first is moved by whole turns to lie within
// 180 degrees of the key before it, so interpolation never spins the long way round.
class FbxAnimCurveFilterUnroll {
 public:
  bool Apply(FbxAnimCurveNode& curveNode);
};

}  // namespace engine::fbxout
