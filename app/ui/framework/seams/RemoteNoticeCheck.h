// What a page uses of the remote notice check (the web services library runs it): one request
// for the notice the service may hold for this studio, answered later with its two texts or with
// none (no notice, or the request failed). Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/AsyncResult.h"

namespace appweave::ui {

struct RemoteNotice {
  std::string First;
  std::string Second;
};

class IRemoteNoticeCheck {
 public:
  virtual ~IRemoteNoticeCheck() = default;
  virtual std::shared_ptr<AsyncResult<std::optional<RemoteNotice>>> Start() = 0;
};

}  // namespace appweave::ui
