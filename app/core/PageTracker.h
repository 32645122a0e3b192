// `PageTracker`: the one place through which the application reports the page (screen) the user
// is on: every report raises the static PageChanged event; a page other than the active scene's
// name ends the running timed activity. A few navigation operations reset AppState's navigation
// flags and return to the main page.
//
// It is also the base behaviour of the scene controllers (AppRoot among them), with the counter
// of their condition watches' long waits and their running flag. Handlers may be added and
// removed from any thread; reports are made on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/core/MonoBehaviour.h"

namespace appweave {

class PageTracker : public engine::MonoBehaviour {
 public:
  using PageHandler = std::function<void(const std::string& page)>;

  // Number of this controller's condition watches in their long wait.
  std::int32_t PendingWaits = 0;
  // The controller's per-frame work runs while set.
  bool Running = false;
  // Whether the user may switch the workspace now (a controller clears it while a switch would
  // break its work).
  bool CanChangeWorkspace = true;

  // Whether a page bound to this controller offers its page control (step buttons); controllers
  // that hold a page back override it.
  virtual bool PageControlEnabled() const { return true; }

  // Index of the current sub-page of the main page.
  static inline std::int32_t SubPage = 0;

  // Adds a PageChanged handler; returns its id. Thread-safe.
  static int AddPageChanged(PageHandler handler);
  static void RemovePageChanged(int id);

  // Ends a running activity when page differs from the active scene's name, then raises
  // PageChanged(page).
  static void SetPage(const std::string& page);
  // The page name for a view mode and the navigation flags (A, B, C).
  static std::string GetPageName(std::int32_t mode, bool flagA, bool flagB, bool flagC);
  static void ShowMainPage();
  static void ShowSubPage(std::int32_t index);
  static void ResetAllAndShowMainPage();
  static void ResetBCAndShowMainPage();
  static void ResetCAndShowMainPage();
  static void ShowPageB();
  static void ShowPageC();
  // Reports the active scene's name.
  static void ReportActiveScene();
};

}  // namespace appweave
