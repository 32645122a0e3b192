// `AnnouncementPanel`: the start page's news. Its routine fetches the announcements, keeps the
// published ones this installation has not confirmed yet, and shows them one after another in the
// announcement section of the page footer (title, text with working links, an optional picture, a
// confirm button that may wait for an acknowledgement tick). Each confirmation is stored at once
// in the seen list (which starts as [0], so id 0 never shows). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/foundation/JsonStoredValue.h"
#include "app/web/WebApiClient.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"

namespace appweave::ui {

class UiPagePanel;

class AnnouncementPanel final : public engine::MonoBehaviour {
 public:
  AnnouncementPanel();

  // The ids of the announcements confirmed on this installation.
  JsonStoredValue<std::vector<std::int32_t>> SeenIds;

  // Unstarted routine (start it on the page): shows what is new and calls done once, with false
  // when the list could not be fetched, else true.
  engine::IEnumerator ShowRoutine(UiPagePanel& page, engine::Ref<WebApiClient> client, std::function<void(bool)> done);
  // Forgets the seen list: every announcement shows again.
  void ResetSeen() { SeenIds.Delete(); }

 private:
  static engine::IEnumerator Run(AnnouncementPanel* panel, UiPagePanel* page, engine::Ref<WebApiClient> client,
                                 std::function<void(bool)> done);
  static engine::IEnumerator PictureRoutine(AnnouncementPanel* panel, std::string address);

  engine::Coroutine picture_;
};

}  // namespace appweave::ui
