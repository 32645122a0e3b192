/*
 * Builds and edits the scene that the exporter later reads. The Create functions append a
 * unique_ptr to a vector in FbxScene and hand back the raw pointer; a growing vector moves its
 * owners, not the objects, so such pointers stay good. Asking a property for a curve with create
 * set makes the layer's curve node and the channel's curve on first use. Keys then live in two
 * parallel vectors, and the unroll filter rewrites their values in place.
 */
#include "platform/fbx/FbxExportScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::fbxout {

// The index is taken before the insert, which may invalidate the iterator. With keys at 0 and 100,
// adding 50 returns 1 and the key at 100 moves to index 2, so indices kept from earlier calls can
// shift.
int FbxAnimCurve::KeyAdd(FbxTime time) {
  const auto at = std::lower_bound(times_.begin(), times_.end(), time.Get());
  const auto index = at - times_.begin();
  if (at != times_.end() && *at == time.Get()) return static_cast<int>(index);
  times_.insert(at, time.Get());
  values_.insert(values_.begin() + index, 0.0f);
  return static_cast<int>(index);
}

// Keys are not sorted again here, so time must stay between the neighbouring keys; the binary
// search in KeyAdd relies on ascending times.
bool FbxAnimCurve::KeySet(int index, FbxTime time, float value) {
  if (index < 0 || index >= KeyGetCount()) return false;
  const auto i = static_cast<std::size_t>(index);
  times_[i] = time.Get();
  values_[i] = value;
  return true;
}

FbxAnimCurve& FbxAnimCurveNode::CreateCurve(int channel) {
  auto& slot = curves_.at(static_cast<std::size_t>(channel));
  if (!slot) slot = std::make_unique<FbxAnimCurve>();
  return *slot;
}

FbxAnimStack* FbxAnimStack::Create(FbxScene& scene, std::string_view name) {
  scene.stacks_.push_back(std::make_unique<FbxAnimStack>(std::string(name)));
  return scene.stacks_.back().get();
}

FbxSkeleton* FbxSkeleton::Create(FbxScene& scene, std::string_view name) {
  scene.skeletons_.push_back(std::make_unique<FbxSkeleton>(std::string(name)));
  return scene.skeletons_.back().get();
}

namespace {

int ComponentIndex(const char* component) {
  if (component == nullptr) return -1;
  if (std::strcmp(component, FBXSDK_CURVENODE_COMPONENT_X) == 0) return 0;
  if (std::strcmp(component, FBXSDK_CURVENODE_COMPONENT_Y) == 0) return 1;
  if (std::strcmp(component, FBXSDK_CURVENODE_COMPONENT_Z) == 0) return 2;
  return -1;
}

}  // namespace

FbxAnimCurve* FbxPropertyDouble3::GetCurve(FbxAnimLayer* layer, const char* component, bool create) {
  const int channel = ComponentIndex(component);
  if (channel < 0 || layer == nullptr) return nullptr;
  FbxAnimCurveNode* node = GetCurveNode(layer);
  if (node == nullptr) {
    if (!create) return nullptr;
    // The curve node takes a copy of the property's present value as its defaults; a later Set
    // does not reach it.
    curveNodes_.emplace_back(layer, std::make_unique<FbxAnimCurveNode>(curveNodeName_, value_));
    node = curveNodes_.back().second.get();
  }
  if (FbxAnimCurve* curve = node->GetCurve(channel)) return curve;
  return create ? &node->CreateCurve(channel) : nullptr;
}

FbxAnimCurveNode* FbxPropertyDouble3::GetCurveNode(FbxAnimLayer* layer) const {
  for (const auto& [owner, node] : curveNodes_) {
    if (owner == layer) return node.get();
  }
  return nullptr;
}

FbxNode* FbxNode::Create(FbxScene& scene, std::string_view name) {
  scene.nodes_.push_back(std::make_unique<FbxNode>(std::string(name)));
  return scene.nodes_.back().get();
}

bool FbxNode::AddChild(FbxNode* child) {
  if (child == nullptr || child == this || child->parent_ != nullptr) return false;
  child->parent_ = this;
  children_.push_back(child);
  return true;
}

FbxNode* FbxNode::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

FbxScene::FbxScene(std::string name) : name_(std::move(name)), root_(std::make_unique<FbxNode>("RootNode")) {}

std::unique_ptr<FbxScene> FbxScene::Create(FbxManager& /*manager*/, std::string_view name) {
  return std::make_unique<FbxScene>(std::string(name));
}

FbxAnimLayer* FbxScene::CreateAnimLayer(std::string_view name) {
  layers_.push_back(std::make_unique<FbxAnimLayer>(std::string(name)));
  return layers_.back().get();
}

bool FbxAnimCurveFilterUnroll::Apply(FbxAnimCurveNode& curveNode) {
  for (int channel = 0; channel < 3; ++channel) {
    FbxAnimCurve* curve = curveNode.GetCurve(channel);
    if (curve == nullptr) continue;
    for (int k = 1; k < curve->KeyGetCount(); ++k) {
      // Read after the key before was corrected, so corrections carry on: 170, -170, -160 becomes
      // 170, 190, 200. For the second key, -340 / 360 rounds to -1, which adds 360.
      const float previous = curve->KeyGetValue(k - 1);
      const float value = curve->KeyGetValue(k);
      const float turns = std::round((value - previous) / 360.0f);
      if (turns != 0.0f) curve->KeySetValue(k, value - turns * 360.0f);
    }
  }
  return true;
}

}  // namespace engine::fbxout
