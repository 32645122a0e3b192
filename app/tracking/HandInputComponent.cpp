/*
 * Passes engine callbacks on to one controller, whose StopReceiver returns at once when already
 * stopped, so disabling and then destroying stops it once.
 */
#include "app/tracking/HandInputComponent.h"

#include "platform/engine/base/Time.h"

namespace appweave {

void HandInputComponent::Start() { controller_.EnsureResponder(); }

void HandInputComponent::Update() {
  controller_.Update(engine::Time::realtimeSinceStartup(), engine::Time::deltaTime());
}

void HandInputComponent::OnDisable() { controller_.StopReceiver(); }

void HandInputComponent::OnDestroy() { controller_.StopReceiver(); }

}  // namespace appweave
