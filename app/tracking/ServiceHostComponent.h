// The service host as an engine behaviour: the host (with its endpoint objects) is created with
// the component, the start message creates the three subscribers owned by the component's game
// object, and destroying the component stops them and releases the ZeroMQ context.
#pragma once

#include <atomic>
#include <memory>

#include "app/tracking/ServiceHost.h"
#include "platform/engine/core/MonoBehaviour.h"

namespace appweave {

class ServiceHostComponent : public engine::MonoBehaviour {
 public:
  explicit ServiceHostComponent(ServiceHostOptions options = {});
  ~ServiceHostComponent() override;

  ServiceHost& Host() { return *host_; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<ServiceHost> host_;
  // Cleared when the component (and so its game object) is destroyed; the workers test it from
  // their threads. A flag rather than a reference to the game object, which would keep the object
  // and this component alive through the workers.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace appweave
