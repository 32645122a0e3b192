// `StreamPageView`: the stream scene. It lays the page frame over a panel the size of the screen
// with the page message presenter above it: the stream output and control sections in the main
// area (bound to the application settings and the OSC streamer, as a view's stream block is), the
// version button above them, the diagnostics panel and the user menu with its settings and
// account buttons in the page header, and the dialog over all. A click of the version button
// opens the diagnostics panel at the pointer, as the user menu's version label does; the menu's
// settings page changes the UI scale (as Ctrl with plus or minus does), and the wheel nudges the
// number field that has the focus. A script clicks, types and photographs it all by name. Main
// thread only.
#pragma once

#include <memory>
#include <string_view>

#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/framework/UserMenuPanel.h"
#include "app/ui/pages/DiagnosticsPanel.h"
#include "app/ui/pages/StreamControlSection.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/ui/PanelSettings.h"

namespace appweave::player {

class StreamPageView : public engine::MonoBehaviour {
 public:
  static constexpr const char* kFrameDocument = "UI/Pages/StreamScene.xml";
  static constexpr const char* kVersionButton = "studio-version";
  static constexpr const char* kSectionColumn = "stream-scene__column";

  engine::Ref<ui::UiPagePanel> page() const { return page_; }
  engine::Ref<ui::DiagnosticsPanel> diagnostics() const { return diagnostics_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  static engine::IEnumerator BindPresenterRoutine(StreamPageView* view);
  // The stream output and control sections, bound to the page and its menus once they started.
  void BindStreamSections();
  // A header button that opens the user menu's page, unless it shows or the press closed it.
  void BindMenuButton(std::string_view buttonName, std::string_view page);

  std::shared_ptr<engine::PanelSettings> settings_;
  engine::Ref<ui::UiPagePanel> page_;
  engine::Ref<ui::DiagnosticsPanel> diagnostics_;
  engine::Ref<ui::UserMenuPanel> userMenu_;
  engine::Ref<ContextMenuPanel> menus_;
  std::shared_ptr<ui::StreamControlSection> control_;
};

}  // namespace appweave::player
