// `IStudioSession`: what a script drives in the running studio scene: the service host, the
// settings, the request flags the views raise, the take name, the mode, post-processing and
// export of the current take. The player implements it over the scene's controller; tests use a
// fake. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "app/foundation/AsyncResult.h"
#include "player/PlayerScript.h"

namespace appweave::player {

class IStudioSession {
 public:
  virtual ~IStudioSession() = default;
  virtual void SetHost(const std::string& host) = 0;
  // Overwrites the settings' members named in the JSON object. Throws InvalidDataError.
  virtual void ApplySettings(const std::string& json) = 0;
  virtual void Raise(StudioRequest request) = 0;
  virtual void SetTakeName(const std::string& name) = 0;
  virtual void SetStreaming(bool on) = 0;
  // The take cycle's mode (0 start-up wait ... 5 waiting); -1 when the scene has none.
  virtual int Mode() const = 0;
  // Starts post-processing the current take; completes with an empty text on success, else the
  // reason. Never null.
  virtual std::shared_ptr<AsyncResult<std::string>> Postprocess() = 0;
  // Starts importing a model as an avatar and selecting it; completes as Postprocess does.
  virtual std::shared_ptr<AsyncResult<std::string>> AddAvatar(const std::string& path) = 0;
  // Starts exporting the current take ("bvh" or "fbx"); completes as Postprocess does.
  virtual std::shared_ptr<AsyncResult<std::string>> Export(const std::string& format, const std::string& path) = 0;
};

}  // namespace appweave::player
