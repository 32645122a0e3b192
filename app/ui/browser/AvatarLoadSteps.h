// The steps an avatar import shares with every page that offers one: the callbacks of a load
// when no studio panel gives its own, the tracking of the names that loaded, and the closing
// report of those names. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/SceneObjects.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave::browser::AvatarLoadSteps {

// Callbacks that accept every model, for a page without the studio panel's handlers.
std::shared_ptr<AvatarAddDialog> PlainCallbacks();
// Wraps callbacks' outcome sink so that every successful addition appends the name of the avatar
// it added (the workspace's last) to names; returns callbacks.
std::shared_ptr<AvatarAddDialog> TrackLoaded(std::shared_ptr<AvatarAddDialog> callbacks,
                                             std::shared_ptr<std::vector<std::string>> names);
// The report routine over the names as they are when a sequence reaches it (not started).
engine::IEnumerator ReportLoaded(std::shared_ptr<std::vector<std::string>> names);

}  // namespace appweave::browser::AvatarLoadSteps
