/*
 * Turns a prepared take into an FBX scene and exports it. Write checks the input, opens the file,
 * has BuildScene create the nodes and curves, and exports the result. In BuildScene the bones are
 * made in index order, then each bone gets its curves, KeyBone fills them at the frames chosen by
 * FbxBoneKeys, and an unroll filter runs over the rotation curves last. Nodes, curves and
 * translation slots are all looked up by bone index, so their lists have to stay in bone order.
 */
#include "app/bridges/FbxTakeWriter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/bridges/EulerContinuity.h"
#include "app/bridges/ExportTexts.h"
#include "app/bridges/FbxBoneKeys.h"
#include "app/bridges/WideQuaternion.h"
#include "app/core/TakeExporter.h"
#include "app/foundation/CommonExtensionsRotation.h"
#include "app/foundation/Errors.h"
#include "platform/fbx/FbxExporter.h"

namespace appweave::FbxTakeWriter {
namespace {

using namespace engine::fbxout;
using engine::Quaternion;
using engine::Vector3;

constexpr std::array<const char*, 3> kComponents{FBXSDK_CURVENODE_COMPONENT_X, FBXSDK_CURVENODE_COMPONENT_Y,
                                                 FBXSDK_CURVENODE_COMPONENT_Z};

// Rotation X, Y, Z; translation X, Y, Z; scale X, Y, Z. Null where not created.
using BoneCurveSet = std::array<FbxAnimCurve*, 9>;

// Later steps index these lists without further checks and rely on this having passed. Lists
// longer than the bone count are accepted and their extra entries ignored.
void Validate(const FbxTakeData& d) {
  const std::size_t bones = d.boneNames.size();
  if (bones == 0) throw InvalidDataError("FBX export: no bones");
  if (d.positions.empty()) throw InvalidDataError(std::string(ExportTexts::kEmptyRange));
  if (d.positions.size() != d.rotations.size()) throw IndexError(std::string(ExportTexts::kFbxShortFrame));
  if (d.parents.size() < bones || d.restOffsets.size() < bones || d.restRotations.size() < bones ||
      d.boneScales.size() < bones) {
    throw IndexError(std::string(ExportTexts::kSkeletonMismatch));
  }
  for (std::size_t i = 1; i < bones; ++i) {
    const std::int32_t p = d.parents[i];
    // BuildScene fetches a parent's node while creating the child, so the parent must come
    // earlier; this also rules out cycles. The loop starts at 1 because bone 0 hangs under the
    // scene's root node whatever its entry says.
    if (p < 0 || static_cast<std::size_t>(p) >= i) throw InvalidDataError(std::string(ExportTexts::kFbxMissingParent) + d.boneNames[i]);
  }
  for (std::size_t f = 0; f < d.positions.size(); ++f) {
    if (d.positions[f].size() < bones || d.rotations[f].size() < bones) {
      throw IndexError(std::string(ExportTexts::kFbxShortFrame));
    }
  }
  if (d.translationFactors.size() < d.translatedBones.size()) throw IndexError(std::string(ExportTexts::kFbxBadTranslationSlot));
  for (const std::int32_t b : d.translatedBones) {
    if (b < 0 || static_cast<std::size_t>(b) >= bones) throw IndexError(std::string(ExportTexts::kFbxBadTranslationSlot));
  }
}

engine::fbxout::FbxDouble3 Widen(Vector3 v) { return {v.x, v.y, v.z}; }

// Negating X mirrors across the YZ plane: (1,2,3) becomes (-1,2,3). Rest offsets and translation
// keys both pass through here, so the rest pose and the animation stay on the same side.
Vector3 MirrorPosition(Vector3 p) { return {-p.x, p.y, p.z}; }
// The same rotation as (x, -y, -z, w), written with the sign the file's keys have always had.
Quaternion MirrorRotation(Quaternion q) { return {-q.x, q.y, q.z, -q.w}; }

void CreateBoneNode(FbxScene& scene, FbxNode* parentNode, const FbxTakeData& d, std::size_t index,
                    std::vector<FbxNode*>& nodes) {
  const std::string& name = d.boneNames[index];
  FbxNode* node = FbxNode::Create(scene, name);
  FbxSkeleton* skeleton = FbxSkeleton::Create(scene, name + std::string(ExportTexts::kFbxSkeletonSuffix));
  FbxNode* parent = parentNode;
  if (index == 0) {
    skeleton->SetSkeletonType(FbxSkeleton::eRoot);
    parent = scene.GetRootNode();
  } else {
    skeleton->SetSkeletonType(FbxSkeleton::eLimbNode);
  }
  // For bone 0 the parent is the scene's root node, and the null passed in for it is never used.
  parent->AddChild(node);
  node->SetNodeAttribute(skeleton);
  const Vector3 offset = MirrorPosition(d.restOffsets[index]) * d.unitScale;
  node->LclTranslation.Set(Widen(offset));
  node->LclRotation.Set(Widen(TakeExporter::ToExportEuler(d.restRotations[index])));
  const double scale = d.boneScales[index];
  node->LclScaling.Set({scale, scale, scale});
  // Children created later find their parent through this entry.
  nodes[index] = node;
}

// Inverts translatedBones into a slot per bone, with -1 for a bone that is not translated. For
// four bones and the list {0, 2} the result is {0, -1, 1, -1}. If a bone is listed twice, its last
// slot wins.
std::vector<std::int32_t> BuildTranslationIndex(const FbxTakeData& d) {
  std::vector<std::int32_t> slot(d.boneNames.size(), -1);
  for (std::size_t k = 0; k < d.translatedBones.size(); ++k) {
    slot[static_cast<std::size_t>(d.translatedBones[k])] = static_cast<std::int32_t>(k);
  }
  return slot;
}

std::vector<BoneCurveSet> CreateBoneCurves(FbxAnimLayer* layer, const std::vector<FbxNode*>& nodes,
                                           const std::vector<std::int32_t>& translationSlot, bool keyRootScale) {
  std::vector<BoneCurveSet> curves(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    BoneCurveSet& set = curves[i];
    set.fill(nullptr);
    for (std::size_t c = 0; c < 3; ++c) {
      set[c] = nodes[i]->LclRotation.GetCurve(layer, kComponents[c], true);
      // A bone without a slot gets no translation curves and stays at the rest offset set on its
      // node.
      if (translationSlot[i] != -1) set[3 + c] = nodes[i]->LclTranslation.GetCurve(layer, kComponents[c], true);
      if (i == 0 && keyRootScale) set[6 + c] = nodes[i]->LclScaling.GetCurve(layer, kComponents[c], true);
    }
  }
  return curves;
}

void AddKey(FbxAnimCurve* curve, FbxTime time, float value) {
  curve->KeyAdd(time);
  // Sets the value on the last key, which is the one just added only if times arrive in ascending
  // order. Select returns its frames that way.
  curve->KeySet(curve->KeyGetCount() - 1, time, value);
}

// Keys one bone's curves: its continuous Euler angles and rotations (and positions when it is
// translated) per frame, the frames the thresholds need, then the keys at those frames.
void KeyBone(std::size_t b, std::int32_t slot, BoneCurveSet& set, const FbxTakeData& d) {
  const std::size_t frameCount = d.positions.size();
  FbxBoneTrack track;
  track.euler.resize(frameCount);
  track.rotations.resize(frameCount);
  // Only a starting point for the first frame's angles; from then on each frame is kept close to
  // the one before it.
  Vector3 previous = TakeExporter::ToExportEuler(d.rotations[0][b]);
  for (std::size_t f = 0; f < frameCount; ++f) {
    const Quaternion q = d.rotations[f][b];
    // The rotation is stored unmirrored although the angles are mirrored. Mirroring flips the same
    // components in every quaternion, so the dot products in the key check come out the same. The
    // positions below are stored unmirrored for a similar reason: flipping X everywhere leaves
    // distances alone.
    track.rotations[f] = q;
    previous = ContinuousEuler(MirrorRotation(q), previous);
    track.euler[f] = previous;
  }
  if (slot != -1) {
    track.positions.resize(frameCount);
    for (std::size_t f = 0; f < frameCount; ++f) track.positions[f] = d.positions[f][b];
  }
  if (b == 0 && d.keyRootScale && set[6] != nullptr) {
    // One key at frame 0 is enough, because the value is constant over the take.
    for (std::size_t c = 6; c < 9; ++c) AddKey(set[c], FbxTime::FromFrame(0, FbxTime::eFrames60), d.rootScaleValue);
  }
  // Scaling is applied only when a key is written, so the position threshold is compared with
  // unscaled positions. With a factor of 100 and a unitScale of 1, a position of 0.5 is written as
  // 50.
  const float v = slot != -1 ? d.translationFactors[static_cast<std::size_t>(slot)] * d.unitScale : 0.0f;
  for (const std::uint32_t f : FbxBoneKeys::Select(track, d.request.RotationKeyThreshold, d.request.PositionKeyThreshold)) {
    const FbxTime time = FbxTime::FromFrame(static_cast<std::int64_t>(f), FbxTime::eFrames60);
    if (slot != -1) {
      // All curves of the bone are keyed at the same frames, as the key check assumes.
      const Vector3 p = MirrorPosition(track.positions[f]);
      AddKey(set[3], time, p.x * v);
      AddKey(set[4], time, p.y * v);
      AddKey(set[5], time, p.z * v);
    }
    const Vector3 e = track.euler[f];
    AddKey(set[0], time, e.x);
    AddKey(set[1], time, e.y);
    AddKey(set[2], time, e.z);
  }
}

// Keeps every created curve's key editing bracketed, also when keying throws.
class KeyEdit {
 public:
  explicit KeyEdit(std::vector<BoneCurveSet>& curves) : curves_(curves) {
    for (auto& set : curves_) {
      for (FbxAnimCurve* c : set) {
        if (c != nullptr) c->KeyModifyBegin();
      }
    }
  }
  // Runs while the scope unwinds too, so each curve that was begun is also ended. The curve list
  // is held by reference and must outlive this object.
  ~KeyEdit() {
    for (auto& set : curves_) {
      for (FbxAnimCurve* c : set) {
        if (c != nullptr) c->KeyModifyEnd();
      }
    }
  }
  // A copy would end the same curves a second time.
  KeyEdit(const KeyEdit&) = delete;
  KeyEdit& operator=(const KeyEdit&) = delete;

 private:
  std::vector<BoneCurveSet>& curves_;
};

}  // namespace

Vector3 ContinuousEuler(Quaternion q, Vector3 previous) {
  Vector3 e = CommonExtensions::ToEulerDegrees(q);
  const auto [x, y, z, w] = WideQuaternion::Of(q);
  const double s = std::clamp(2.0 * (w * y - x * z), -1.0, 1.0);
  // The test is on the sine of Y, not on the angle: a sine within 1e-8 of 1 means Y is within
  // about 0.008 degrees of 90.
  if (1.0 - std::fabs(s) <= 1e-8) {
    // Gimbal lock: only X +- Z is defined; keep Z and give X the rest.
    constexpr double kDegrees = 57.295780181884766;
    const double roll = std::atan2(2.0 * (w * x - y * z), 1.0 - 2.0 * (x * x + z * z)) * kDegrees;
    e.z = previous.z;
    e.y = s > 0.0 ? 90.0f : -90.0f;
    // At +90 degrees the rotation fixes X - Z, at -90 it fixes X + Z. With roll 30 and a previous
    // Z of 10, X becomes 40 in the first case and 20 in the second.
    e.x = static_cast<float>(s > 0.0 ? roll + previous.z : roll - previous.z);
  }
  return EulerContinuity::Nearest(e, previous, 1);
}

std::unique_ptr<FbxScene> BuildScene(const FbxTakeData& d, FbxManager& manager) {
  // Repeated here because BuildScene can also be called without Write.
  Validate(d);
  auto scene = FbxScene::Create(manager, ExportTexts::kFbxSceneName);
  scene->GetGlobalSettings().SetSystemUnit(d.centimetres ? engine::FbxSystemUnit::cm : engine::FbxSystemUnit::m);
  scene->GetGlobalSettings().SetTimeMode(FbxTime::eFrames60);

  const std::size_t boneCount = d.boneNames.size();
  std::vector<FbxNode*> nodes(boneCount, nullptr);
  for (std::size_t i = 0; i < boneCount; ++i) {
    FbxNode* parent = i == 0 ? nullptr : nodes[static_cast<std::size_t>(d.parents[i])];
    CreateBoneNode(*scene, parent, d, i, nodes);
  }

  const std::size_t frameCount = d.positions.size();
  FbxAnimStack* stack = FbxAnimStack::Create(*scene, ExportTexts::kFbxStackName);
  // Frames count from 0, so the span ends at frameCount - 1: 121 frames run from 0 to 120, which
  // is two seconds.
  stack->SetLocalTimeSpan({FbxTime::FromFrame(0, FbxTime::eFrames60),
                           FbxTime::FromFrame(static_cast<std::int64_t>(frameCount) - 1, FbxTime::eFrames60)});
  FbxAnimLayer* layer = CreateAnimLayer(*scene, ExportTexts::kFbxLayerName);
  stack->AddMember(layer);

  const std::vector<std::int32_t> translationSlot = BuildTranslationIndex(d);
  std::vector<BoneCurveSet> curves = CreateBoneCurves(layer, nodes, translationSlot, d.keyRootScale);
  {
    // The inner scope closes the key editing before the unroll filter below works on the curves.
    KeyEdit edit(curves);
    for (std::size_t b = 0; b < boneCount; ++b) KeyBone(b, translationSlot[b], curves[b], d);
  }
  FbxAnimCurveFilterUnroll unroll;
  for (FbxNode* node : nodes) {
    if (FbxAnimCurveNode* curveNode = node->LclRotation.GetCurveNode(layer)) unroll.Apply(*curveNode);
  }
  return scene;
}

void Write(const FbxTakeData& d) {
  // Checked before the exporter is initialised, so inconsistent input throws without a file being
  // opened.
  Validate(d);
  auto manager = FbxManager::Create();
  FbxIOSettings ioSettings;
  // The manager is given the address of a local, which therefore has to live until the export is
  // done.
  manager->SetIOSettings(&ioSettings);
  auto exporter = FbxExporter::Create(*manager, ExportTexts::kFbxExporterName);
  if (!exporter->Initialize(d.path, -1, manager->GetIOSettings())) {
    throw IoError(std::string(ExportTexts::kFbxInitialiseFailed) + exporter->GetStatus().GetErrorString());
  }
  // Built only after the file could be opened, so a bad path fails before the work of keying the
  // take.
  const auto scene = BuildScene(d, *manager);
  if (!exporter->Export(*scene)) {
    throw IoError(std::string(ExportTexts::kFbxExportFailed) + exporter->GetStatus().GetErrorString());
  }
}

}  // namespace appweave::FbxTakeWriter
