// `LayerUtil`: layer masks from layer names and numbers and back, and recursive layer setting.
// A mask is 32 bits; bit n stands for layer n. Layer names come from engine::LayerMask (an unknown
// name maps to layer -1, whose low five bits select bit 31). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace appweave::LayerUtil {

// Layer 0 (flag true) or 3 (flag false) on the object and every descendant; missing children
// are skipped. A missing object throws NullReferenceException.
void SetDefaultLayerRecursive(const engine::Ref<engine::GameObject>& gameObject, bool useDefault);
// OR over the names of 1 << (NameToLayer(name) & 31). The B form is identical.
int32_t NamesToMask(const std::vector<std::string>& names);
int32_t NamesToMaskB(const std::vector<std::string>& names);
// OR of 1 << (layer & 31). The B form is identical.
int32_t LayersToMask(const std::vector<int32_t>& layers);
int32_t LayersToMaskB(const std::vector<int32_t>& layers);
// Bitwise complement.
int32_t Invert(int32_t mask);
// mask | NamesToMask(names), and mask & ~NamesToMask(names).
int32_t AddNames(int32_t mask, const std::vector<std::string>& names);
int32_t RemoveNames(int32_t mask, const std::vector<std::string>& names);
// Names of the set bits from 0 to 31 in increasing order; unnamed layers are skipped.
std::vector<std::string> MaskToNames(int32_t mask);
// MaskToNames joined with ", ", or with the given separator.
std::string MaskToText(int32_t mask);
std::string MaskToTextWith(int32_t mask, std::string_view separator);

}  // namespace appweave::LayerUtil
