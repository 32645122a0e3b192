#pragma once
// How an object is shown, saved and unloaded by the editor and the asset cleanup, with the
// engine's bit values. This layer has no editor: the flags are stored for the code that sets and
// reads them, and nothing here acts on them.

#include <cstdint>

namespace engine {

enum class HideFlags : std::int32_t {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,         // DontSaveInEditor | DontSaveInBuild | DontUnloadUnusedAsset
  HideAndDontSave = 61,  // DontSave | HideInHierarchy | NotEditable
};

constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}

}  // namespace engine
