// The FBX branch of the take export: target-specific skeleton and motion changes, then the FBX
// writer.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "app/bridges/ExportTexts.h"
#include "app/bridges/FbxTakeWriter.h"
#include "app/bridges/TakeExportBranches.h"
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave::TakeExportBranches {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool NearlyEqual(float a, float b) {
  // The tolerance grows with the larger value: about 1e-6 at 1 and 1e-4 at 100. The tiny floor
  // keeps it above zero, because two zeros would otherwise fail the strict comparison and a
  // resting bone would count as moving.
  const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                   8.0f * std::numeric_limits<float>::denorm_min());
  return std::fabs(a - b) < tolerance;
}

// Compares every frame with the first one rather than with its neighbour, so a slow drift is found
// once it adds up. Needs at least one frame.
bool Displaced(const ExportFrames& frames, std::size_t bone) {
  const Vector3 first = frames.positions[0][bone];
  for (const auto& frame : frames.positions) {
    const Vector3 p = frame[bone];
    if (!NearlyEqual(p.x, first.x) || !NearlyEqual(p.y, first.y) || !NearlyEqual(p.z, first.z)) return true;
  }
  return false;
}

Matrix4x4 UniformTrs(Vector3 position, Quaternion rotation, float scale) {
  return Matrix4x4::TRS(position, rotation, Vector3(scale, scale, scale));
}

// The working copy of the skeleton that the steps below edit. The first five lists run parallel,
// one entry per bone, with bone 0 as the root. A step that adds or removes a bone has to change
// all five, the frames and the bone indices held in parents and translated.
struct FbxLists {
  std::vector<std::string> names;
  std::vector<std::int32_t> parents;
  std::vector<Vector3> restOffsets;
  std::vector<Quaternion> restRotations;
  std::vector<float> scales;
  std::vector<std::int32_t> translated;
  // Parallel to translated, not to the bones: factors[k] belongs to bone translated[k].
  std::vector<float> factors;
};

// Drops bone 0 and carries its transform into bone 1 (rest pose and every frame).
void RemoveRoot(FbxLists& l, ExportFrames& frames) {
  if (l.parents.size() < 2) throw IndexError(std::string(ExportTexts::kSkeletonMismatch));
  l.parents.erase(l.parents.begin());
  // A child of the dropped bone goes from parent 0 to -1. That is right for bone 1, which becomes
  // the new root; another child of the old root would also end at -1, and the writer then throws
  // for it.
  for (std::int32_t& p : l.parents) p -= 1;
  const float s0 = l.scales[0];
  const Matrix4x4 rest0 = UniformTrs(l.restOffsets[0], l.restRotations[0], s0);
  // Offset, rotation and scale of bone 1 take over what bone 0 contributed. With a root at
  // (1,0,0), no rotation and scale 2, an offset of (0,3,0) becomes (1,6,0) and a bone scale of 1
  // becomes 2.
  l.restOffsets[1] = rest0.MultiplyPoint3x4(l.restOffsets[1]);
  l.restRotations[1] = MatrixUtil::ExtractRotation(rest0) * l.restRotations[1];
  l.scales[1] *= s0;
  for (std::size_t f = 0; f < frames.positions.size(); ++f) {
    auto& positions = frames.positions[f];
    auto& rotations = frames.rotations[f];
    if (positions.size() < 2 || rotations.size() < 2) throw IndexError(std::string(ExportTexts::kShortClipFrame));
    // Built from this frame's root before the erase below, after which index 0 is already the old
    // bone 1.
    const Matrix4x4 m = UniformTrs(positions[0], rotations[0], s0);
    positions[1] = m.MultiplyPoint3x4(positions[1]);
    rotations[1] = MatrixUtil::ExtractRotation(m) * rotations[1];
    positions.erase(positions.begin());
    rotations.erase(rotations.begin());
  }
  l.names.erase(l.names.begin());
  l.restOffsets.erase(l.restOffsets.begin());
  l.restRotations.erase(l.restRotations.begin());
  l.scales.erase(l.scales.begin());
  // The old root's entry has to go before the shift, or it would turn into -1. Only the front is
  // looked at, so bone 0 is expected first in the list.
  if (!l.translated.empty() && l.translated.front() == 0) l.translated.erase(l.translated.begin());
  for (std::int32_t& b : l.translated) b -= 1;
}

// Moves the entity root's motion into the hips for the system's own skeleton.
void FoldRootIntoHips(FbxLists& l, ExportFrames& frames) {
  const float s0 = l.scales[0];
  // Read once before the loop, since the loop overwrites l.scales[1] and each frame must start
  // from the original scale.
  const float s1 = l.scales[1];
  // The root node keeps its scale s0 in the file, so that scale is divided out of the combined
  // transform here. With s0 = 2, root (4,0,0), hips (0,1,0) and no rotation, the hips get (2,1,0);
  // the root's scale turns this back into (4,2,0), where they were.
  const Matrix4x4 unscale = Matrix4x4::Scale(Vector3(s0, s0, s0)).inverse();
  for (std::size_t f = 0; f < frames.positions.size(); ++f) {
    auto& positions = frames.positions[f];
    auto& rotations = frames.rotations[f];
    const Matrix4x4 m = unscale * UniformTrs(positions[0], rotations[0], s0) * UniformTrs(positions[1], rotations[1], s1);
    positions[1] = MatrixUtil::GetTranslation(m);
    rotations[1] = MatrixUtil::ExtractRotation(m);
    l.scales[1] = MatrixUtil::ExtractScale(m).x;
    positions[0] = Vector3::zero;
    rotations[0] = Quaternion::identity;
  }
  // The root now rests at the origin in every frame and needs no translation curves. Both lists
  // lose their first entry together to keep the slots aligned, which relies on bone 0 being first
  // in translated.
  l.translated.erase(l.translated.begin());
  l.factors.erase(l.factors.begin());
}

void InsertRoot(FbxLists& l, ExportFrames& frames) {
  engine::Debug::Log(ExportTexts::kInsertedRootInfo);
  l.names.insert(l.names.begin(), std::string(ExportTexts::kInsertedRootName));
  // The shift comes before the insertion: the old root's -1 becomes 0 and so points at the new
  // bone, while the new bone's own -1 stays untouched.
  for (std::int32_t& p : l.parents) p += 1;
  l.parents.insert(l.parents.begin(), -1);
  // Only the indices move. The slots keep their places, so factors needs no change, and the new
  // root, at rest in every frame, gets no slot.
  for (std::int32_t& b : l.translated) b += 1;
  for (auto& positions : frames.positions) positions.insert(positions.begin(), Vector3::zero);
  for (auto& rotations : frames.rotations) rotations.insert(rotations.begin(), Quaternion::identity);
  l.restOffsets.insert(l.restOffsets.begin(), Vector3::zero);
  l.restRotations.insert(l.restRotations.begin(), Quaternion::identity);
  l.scales.insert(l.scales.begin(), 1.0f);
}

}  // namespace

// The order of the steps matters: the root is dropped first, then the translated bones are chosen,
// then units are applied, and a root is inserted last. The frames come by value, so these edits
// stay out of the caller's take.
void ExportFbx(const TakeExportSource& source, ExportFrames frames, const std::string& path,
               const SettingsDataSubsection& settings) {
  const std::int32_t format = settings.Format;
  FbxLists l;
  l.names = source.boneNames;
  if (format == 3) {
    if (source.sourceBoneNames.size() < source.boneNames.size()) {
      throw IndexError(std::string(ExportTexts::kSkeletonMismatch));
    }
    l.names.assign(source.sourceBoneNames.begin(),
                   source.sourceBoneNames.begin() + static_cast<std::ptrdiff_t>(source.boneNames.size()));
  }
  // All conditions must hold, and the emptiness test has to stand before names[0] is read. The
  // name is compared in lower case, so "ROOT" matches as well.
  const bool removeRoot = format == 3 && source.sourceKind == 1 && source.rootNameFlag && !l.names.empty() &&
                          Lower(l.names[0]) == ExportTexts::kRemovableRootName;
  l.parents = source.parents;
  l.restOffsets = source.restOffsets;
  l.restRotations = source.restRotations;
  for (const Vector3& s : source.localScales) l.scales.push_back(s.x);
  l.translated = source.translatedBones;
  if (removeRoot) RemoveRoot(l, frames);

  if (frames.positions.empty()) throw InvalidDataError(std::string(ExportTexts::kEmptyRange));
  const std::size_t boneCount = l.names.size();
  if (source.mode == 2) {
    for (const std::int32_t b : l.translated) {
      if (b < 0 || static_cast<std::size_t>(b) >= boneCount) throw IndexError(std::string(ExportTexts::kFbxBadTranslationSlot));
    }
    // In mode 2 the source's own list decides which bones are translated, whether they move or
    // not; otherwise the bones are found by their motion, and a single frame yields none.
    l.factors.assign(l.translated.size(), settings.TranslationScale);
  } else {
    l.translated.clear();
    if (frames.positions.size() > 1) {
      for (std::size_t i = 0; i < boneCount; ++i) {
        if (Displaced(frames, i)) {
          l.translated.push_back(static_cast<std::int32_t>(i));
          l.factors.push_back(settings.TranslationScale);
        }
      }
    }
  }
  const bool hasRoot = std::find(l.translated.begin(), l.translated.end(), 0) != l.translated.end();
  const bool hasHips = std::find(l.translated.begin(), l.translated.end(), 1) != l.translated.end();
  // This and InsertRoot never both run, as one needs takeIsEmpty set and the other needs it clear.
  if (frames.takeIsEmpty && hasRoot && hasHips) FoldRootIntoHips(l, frames);

  float c = l.scales[0];
  bool centimetres = false;
  if (source.centimetres || (frames.takeIsEmpty && format == 3)) {
    for (Vector3& offset : l.restOffsets) offset = offset * 100.0f;
    for (auto& positions : frames.positions) {
      for (std::size_t b = 0; b < l.restOffsets.size(); ++b) positions[b] = positions[b] * 100.0f;
    }
    centimetres = true;
  } else if (format == 3) {
    // Here offsets and positions stay as they are and the factor 100 goes to the root's scale
    // value. A node's scale does not act on its own translation, so the root's translation factor
    // takes the 100 separately. The value c reaches the file only through the scale keys that
    // KeyRootScale turns on.
    c = l.scales[0] * 100.0f;
    centimetres = true;
    if (!l.translated.empty() && l.translated.front() == 0) l.factors.front() *= 100.0f;
  }
  if (format == 1 && !frames.takeIsEmpty && source.sourceKind == 1 && !source.keepRoot) InsertRoot(l, frames);

  FbxTakeData data;
  data.path = path;
  data.translatedBones = std::move(l.translated);
  data.parents = std::move(l.parents);
  // The writer gets views of these lists, not copies. They are taken after the last edit, and
  // frames lives until Write has returned.
  data.positions = frames.positions;
  data.rotations = frames.rotations;
  data.boneNames = std::move(l.names);
  data.unitScale = settings.UnitScale;
  data.rootScaleValue = settings.RootScale * c;
  data.restOffsets = std::move(l.restOffsets);
  data.restRotations = std::move(l.restRotations);
  data.boneScales = std::move(l.scales);
  data.keyRootScale = settings.KeyRootScale;
  data.translationFactors = std::move(l.factors);
  data.centimetres = centimetres;
  data.request = settings;
  FbxTakeWriter::Write(data);
}

}  // namespace appweave::TakeExportBranches
