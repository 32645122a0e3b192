/*
 * Keeps the list of live lights in step with object lifetime: both constructors add the object and
 * the destructor removes it.
 */
#include "platform/engine/render/Light.h"

#include "platform/engine/render/InstanceRegistry.h"

namespace engine {

Light::Light() { internal::InstanceRegistry<Light>::Add(this); }

// Written out because a defaulted copy would take the values but never enter the list.
Light::Light(const Light& other)
    : Behaviour(other), type_(other.type_), color_(other.color_), intensity_(other.intensity_), range_(other.range_) {
  internal::InstanceRegistry<Light>::Add(this);
}

Light::~Light() { internal::InstanceRegistry<Light>::Remove(this); }

const std::vector<Light*>& Light::AllLights() { return internal::InstanceRegistry<Light>::All(); }

}  // namespace engine
