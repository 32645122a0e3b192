/*
 * Converts between 32-bit layer masks and lists of layer names or numbers, and sets a layer
 * through an object tree. engine::LayerMask resolves names to numbers, Bit turns each number into
 * one bit, and the list conversions OR those bits together. In the other direction MaskToNames
 * scans the bits, and the text forms join its result.
 */
#include "app/foundation/LayerUtil.h"

#include "platform/engine/core/LayerMask.h"
#include "platform/engine/core/Transform.h"

namespace appweave::LayerUtil {
namespace {

// Shifting an unsigned one by a count cut to 0..31 keeps the shift defined for any input: layer 33
// selects bit 1, and -1 selects bit 31, the sign bit of the result.
int32_t Bit(int32_t layer) {
  return static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) & 31u));
}

void SetLayerTree(engine::GameObject& go, int layer) {
  go.SetLayer(layer);
  const engine::Ref<engine::Transform> t = go.transform();
  for (int i = 0; i < t->childCount(); ++i) {
    const engine::Ref<engine::Transform> child = t->GetChild(i);
    if (!child) continue;
    const engine::Ref<engine::GameObject> childObject = child->gameObject();
    if (childObject) SetLayerTree(*childObject, layer);
  }
}

}  // namespace

void SetDefaultLayerRecursive(const engine::Ref<engine::GameObject>& gameObject, bool useDefault) {
  SetLayerTree(*gameObject, useDefault ? 0 : 3);
}

int32_t NamesToMask(const std::vector<std::string>& names) {
  int32_t mask = 0;
  for (const auto& name : names) mask |= Bit(engine::LayerMask::NameToLayer(name));
  return mask;
}
int32_t NamesToMaskB(const std::vector<std::string>& names) { return NamesToMask(names); }

int32_t LayersToMask(const std::vector<int32_t>& layers) {
  int32_t mask = 0;
  for (int32_t layer : layers) mask |= Bit(layer);
  return mask;
}
int32_t LayersToMaskB(const std::vector<int32_t>& layers) { return LayersToMask(layers); }

int32_t Invert(int32_t mask) { return ~mask; }
int32_t AddNames(int32_t mask, const std::vector<std::string>& names) {
  return mask | NamesToMask(names);
}
int32_t RemoveNames(int32_t mask, const std::vector<std::string>& names) {
  return mask & ~NamesToMask(names);
}

std::vector<std::string> MaskToNames(int32_t mask) {
  std::vector<std::string> names;
  for (int layer = 0; layer < 32; ++layer) {
    if ((static_cast<uint32_t>(mask) & (1u << layer)) == 0) continue;
    std::string name = engine::LayerMask::LayerToName(layer);
    // Dropping unnamed layers makes the round trip lossy: their bits do not come back when the
    // names are passed to NamesToMask.
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

std::string MaskToText(int32_t mask) { return MaskToTextWith(mask, ", "); }

std::string MaskToTextWith(int32_t mask, std::string_view separator) {
  std::string out;
  const std::vector<std::string> names = MaskToNames(mask);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += separator;
    out += names[i];
  }
  return out;
}

}  // namespace appweave::LayerUtil
