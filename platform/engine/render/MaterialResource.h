#pragma once
// Materials shipped as resources: Load("Materials/AvatarDefault") reads the resource file
// "Materials/AvatarDefault.json" of the resources folder (see Resources.h) and makes a new
// Material from it, named after the path's last part:
//
//   {"shader": "Standard", "renderQueue": 2000,
//    "colors": [{"name": "_Color", "value": {"r": 1, "g": 1, "b": 1, "a": 1}}],
//    "floats": [{"name": "_Glossiness", "value": 0.5}], "keywords": ["_NORMALMAP"]}
//
// Every call makes a new material (callers that share one keep it). A missing resource gives a
// missing Ref, as the engine's Resources.Load does; an invalid one is logged as an error and
// gives a missing Ref too. Main thread only.

#include <string_view>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Material.h"

namespace engine {

class MaterialResource {
 public:
  MaterialResource() = delete;

  static Ref<Material> Load(std::string_view path);
};

}  // namespace engine
