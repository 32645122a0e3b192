/*
 * Gives the host a closure that shares ownership of the alive flag, so the flag outlives the
 * component, and clears it before shutting down.
 */
#include "app/tracking/ServiceHostComponent.h"

namespace appweave {

ServiceHostComponent::ServiceHostComponent(ServiceHostOptions options)
    : host_(std::make_unique<ServiceHost>(std::move(options))) {}

ServiceHostComponent::~ServiceHostComponent() = default;

void ServiceHostComponent::Start() {
  host_->SetOwnerAlive([alive = alive_] { return alive->load(); });
  host_->OnStart();
}

void ServiceHostComponent::OnDestroy() {
  alive_->store(false);
  host_->Shutdown();
}

}  // namespace appweave
