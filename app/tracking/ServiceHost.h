// Owner of the application's connections to the local tracking service: the three stream
// subscribers (created at start, started by the application core once the service answers) and
// the HTTP endpoint objects. At destroy and at quit it stops the subscribers and releases the
// ZeroMQ context. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "app/foundation/AsyncResult.h"
#include "app/tracking/AuxStreamSubscriber.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/ServiceEndpoints.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct ServiceHostOptions {
  // Folder of the packet stores; empty means the engine's temporary folder.
  std::filesystem::path TemporaryFolder;
  // False once the host's game object is destroyed; empty means never.
  std::function<bool()> OwnerAlive;
  // Engine platform value (0 and 1 are macOS); -1 means the running platform.
  int Platform = -1;
};

class ServiceHost {
 public:
  explicit ServiceHost(ServiceHostOptions options);
  ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // Sets the owner test of the subscribers created afterwards (the host's game object).
  void SetOwnerAlive(std::function<bool()> ownerAlive) { options_.OwnerAlive = std::move(ownerAlive); }

  // Start message: creates the object-frame, camera-image and point-cloud subscribers (in this
  // order) on the host read from LocalServiceConfig. Nothing is started.
  void OnStart();
  // Starts the subscribers in the order the application core uses: point clouds, camera images,
  // object frames.
  void StartSubscribers();
  // Stops object frames, camera images and point clouds (each joins its thread), then releases
  // the ZeroMQ context unless the platform is macOS. A second call does nothing.
  void Shutdown();

  ObjsFrameSubscriber* ObjectFrames() { return objectFrames_.get(); }
  CameraImageSubscriber* CameraImages() { return cameraImages_.get(); }
  AuxStreamSubscriber* AuxStream() { return auxStream_.get(); }
  void SetObjectFrames(std::unique_ptr<ObjsFrameSubscriber> value);
  void SetCameraImages(std::unique_ptr<CameraImageSubscriber> value);
  void SetAuxStream(std::unique_ptr<AuxStreamSubscriber> value);
  // Names the viewport code uses for the same slots.
  ObjsFrameSubscriber* ObjsSubscriber() { return ObjectFrames(); }
  CameraImageSubscriber* ImageSubscriber() { return CameraImages(); }
  AuxStreamSubscriber* AuxSubscriber() { return AuxStream(); }

  // (0, 0, v) with v the second of the area endpoint's values. Throws std::out_of_range when the
  // values hold fewer than two elements.
  engine::Vector3 AreaOffset() const;
  engine::Vector3 GetAreaDepthPoint() const { return AreaOffset(); }
  engine::Vector3 GetAreaCentreOffset() const { return AreaOffset(); }

  // Result of a folder upload: the service's reply text, or none when the upload failed or was
  // abandoned.
  using UploadResult = AsyncResult<std::optional<std::string>>;
  // The upload routine of the local-service client, given the result it must complete.
  using UploadRoutineFactory = std::function<engine::IEnumerator(std::shared_ptr<UploadResult>)>;
  // Creates the result, starts the upload routine with it on `host` and returns it at once.
  static std::shared_ptr<UploadResult> StartFolderUpload(engine::MonoBehaviour& host,
                                                         const UploadRoutineFactory& routine);

  TransformEndpoint& Transform() { return transform_; }
  AreaEndpoint& Area() { return area_; }
  ServiceEndpointD& EndpointD() { return endpointD_; }
  ServiceEndpointE& EndpointE() { return endpointE_; }
  StringListEndpoint& StringList() { return stringList_; }
  CameraIntrinsicsEndpoint& CameraIntrinsics() { return cameraIntrinsics_; }
  ServiceEndpointF& EndpointF() { return endpointF_; }

  bool ContextReleased() const { return context_ == nullptr; }
  // The ZeroMQ context every subscriber of this host uses (null after release).
  std::shared_ptr<zmq::context_t> Context() const { return context_; }

 private:
  SubscriberWorkerOptions WorkerOptions() const;

  ServiceHostOptions options_;
  TransformEndpoint transform_;
  AreaEndpoint area_;
  ServiceEndpointD endpointD_;
  ServiceEndpointE endpointE_;
  StringListEndpoint stringList_;
  CameraIntrinsicsEndpoint cameraIntrinsics_;
  ServiceEndpointF endpointF_;
  std::shared_ptr<zmq::context_t> context_;
  std::unique_ptr<ObjsFrameSubscriber> objectFrames_;
  std::unique_ptr<CameraImageSubscriber> cameraImages_;
  std::unique_ptr<AuxStreamSubscriber> auxStream_;
};

}  // namespace appweave
