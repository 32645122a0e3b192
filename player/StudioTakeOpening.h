// `StudioTakeOpening`: the player's studio take opener. A take's avatar is edited in the avatar
// set-up studio page that the scene's host object carries (added on first use): the request's
// edit opens that page on the take's working copy of its avatar, waits until the studio has
// closed and reports apply as acceptance. A scene without a host, or a studio that cannot open,
// ends the edit at once with a logged reason. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ui/framework/seams/StudioTakeOpener.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace appweave::player {

class StudioTakeOpening final : public ui::IStudioTakeOpener {
 public:
  // host: the object of the running scene that carries the studio page; null: none.
  explicit StudioTakeOpening(std::function<engine::Ref<engine::GameObject>()> host) : host_(std::move(host)) {}
  std::shared_ptr<RangeEditor> MakeItemFilterWith(const std::string& takeName) override;

 private:
  std::function<engine::Ref<engine::GameObject>()> host_;
};

}  // namespace appweave::player
