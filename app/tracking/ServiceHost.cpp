/*
 * Creates, starts and stops the stream subscribers, which share one ZeroMQ context, and holds the
 * endpoint data. The constructor fills in defaults and makes the context; OnStart then builds the
 * workers and StartSubscribers runs them. Shutdown stops the workers before it closes the context,
 * and once the context is released the two start methods do nothing.
 */
#include "app/tracking/ServiceHost.h"

#include <stdexcept>
#include <zmq.hpp>

#include "app/foundation/PlatformUtil.h"
#include "app/tracking/LocalServiceConfig.h"
#include "platform/engine/base/Application.h"

namespace appweave {

ServiceHost::ServiceHost(ServiceHostOptions options)
    : options_(std::move(options)), context_(std::make_shared<zmq::context_t>()) {
  if (options_.TemporaryFolder.empty()) {
    options_.TemporaryFolder = engine::Application::temporaryCachePath();
  }
  if (options_.Platform < 0) options_.Platform = static_cast<int>(engine::Application::platform());
}

ServiceHost::~ServiceHost() { Shutdown(); }

// Each worker gets its own copy of the shared context pointer and of the owner test, so a later
// SetOwnerAlive does not reach workers already built.
SubscriberWorkerOptions ServiceHost::WorkerOptions() const {
  return {context_, options_.TemporaryFolder, options_.OwnerAlive};
}

void ServiceHost::OnStart() {
  if (!context_) return;
  objectFrames_ = std::make_unique<ObjsFrameSubscriber>(WorkerOptions());
  cameraImages_ =
      std::make_unique<CameraImageSubscriber>(WorkerOptions(), LocalServiceConfig::Host());
  auxStream_ = std::make_unique<AuxStreamSubscriber>(WorkerOptions());
}

void ServiceHost::StartSubscribers() {
  if (!context_) return;
  // Each slot is tested because OnStart may not have run, or a setter may have stored null.
  if (auxStream_) auxStream_->Start();
  if (cameraImages_) cameraImages_->Start();
  if (objectFrames_) objectFrames_->Start();
}

// The order matters: closing a ZeroMQ context blocks until its sockets are closed, so a running
// worker would hang it.
void ServiceHost::Shutdown() {
  if (objectFrames_) objectFrames_->Stop();
  if (cameraImages_) cameraImages_->Stop();
  if (auxStream_) auxStream_->Stop();
  // On macOS the context is left to the process exit.
  const bool macOs =
      PlatformUtil::IsMacPlatform(static_cast<engine::RuntimePlatform>(options_.Platform));
  if (context_ && !macOs) {
    // Every socket of the context belongs to a stopped worker and is closed, so this returns.
    context_->close();
    context_.reset();
  }
}

// Destroys the subscriber held before, so pointers obtained from ObjectFrames() become invalid.
void ServiceHost::SetObjectFrames(std::unique_ptr<ObjsFrameSubscriber> value) {
  objectFrames_ = std::move(value);
}
void ServiceHost::SetCameraImages(std::unique_ptr<CameraImageSubscriber> value) {
  cameraImages_ = std::move(value);
}
void ServiceHost::SetAuxStream(std::unique_ptr<AuxStreamSubscriber> value) {
  auxStream_ = std::move(value);
}

// The routine and the caller share the result. An empty factory starts nothing, and the result
// comes back as constructed.
std::shared_ptr<ServiceHost::UploadResult> ServiceHost::StartFolderUpload(
    engine::MonoBehaviour& host, const UploadRoutineFactory& routine) {
  auto result = std::make_shared<UploadResult>();
  if (routine) host.StartCoroutine(routine(result));
  return result;
}

engine::Vector3 ServiceHost::AreaOffset() const {
  // Area() hands out a mutable endpoint, so the size can change. Values {0.5, 2} give (0, 0, 2).
  if (area_.Values.size() < 2) throw std::out_of_range("area values hold fewer than 2 elements");
  return engine::Vector3(0.0f, 0.0f, area_.Values[1]);
}

}  // namespace appweave
