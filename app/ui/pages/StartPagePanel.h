// `StartPagePanel`: the application's first page. It resets the application state, shows the
// version, checks that the web service answers, reads the release list (which also sets the
// supported local-service version range), offers a major upgrade, shows unseen announcements,
// signs the user in, checks the account and hands over to the next page; a picture showcase
// rotates meanwhile. The steps are routines of the page (StartPageFlow), each starting the next.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/pages/UpdateChoice.h"
#include "app/web/WebApiClient.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/VideoPlayer.h"

namespace appweave::ui {

class StartPageFlow;

class StartPagePanel final : public UiPagePanel {
 public:
  StartPagePanel();

  // Seconds each showcase picture stays.
  float ShowcaseInterval = 5.0f;
  // The page's intro video (set in the scene; may be none): stopped and its object deactivated
  // when the picture showcase starts, which takes its place.
  engine::Ref<engine::VideoPlayer> VideoPlayer;
  // Every web request of the page goes through it (the scene's client when not set).
  engine::Ref<WebApiClient> WebClient;

  // The running release and the other releases of records (see UpdateChoice).
  void BuildUpdateList(std::span<const VersionRecord> records);
  // The newest newer release of the other major numbers (otherMajor) or of the same one.
  std::optional<UpdateEntry> FindLatestUpdate(bool otherMajor) const;
  const std::optional<UpdateChoice>& updates() const { return updates_; }

  // Reports a failed sign-in (7, 16) with the method and the message.
  static void ReportSignInFailure(const std::string& method, const std::string& message);

  // The shared state of the running chain, null before it starts.
  std::shared_ptr<ui::StartPageFlow> flow() const { return flow_; }
  // The client the page uses.
  engine::Ref<WebApiClient> Client();

 protected:
  void OnDocumentReady() override;

 private:
  // The showcase slideshow (runs until the scene ends when there are pictures): the pictures the
  // web service lists rotate in reply order, the first at once, each staying ShowcaseInterval
  // seconds of game time after it has faded in; a picture fades out before the next replaces it.
  static engine::IEnumerator ShowcaseRoutine(StartPagePanel* page);

  std::optional<UpdateChoice> updates_;
  std::shared_ptr<ui::StartPageFlow> flow_;
};

}  // namespace appweave::ui
