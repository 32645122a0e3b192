// `StartPageFlow`: the start page's chain of steps and the state they share: release check and
// upgrade offer → announcements → sign-in → account check → the next page. Each step is a
// routine started on the page by the one before; the busy overlay, which every request waits
// under, shows for at least a second of game time so that it never flickers.
//
// Elements are the page document's, found once by name; callbacks registered on them hold the
// flow weakly. Passwords stay in their (masked) fields only: they are never logged or put into a
// text the page shows, and a successful sign-in empties both password fields. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/foundation/AsyncResult.h"
#include "app/ui/pages/InstallerLaunch.h"
#include "app/web/WebApiClient.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/TextField.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class StartPagePanel;

// One poll of the busy overlay: whether the work is done, the text to show, and what a click on
// the cancel button does (none: the button is hidden).
struct BusyPoll {
  bool Done = false;
  std::string Text;
  std::function<void()> Cancel;
};

class StartPageFlow : public std::enable_shared_from_this<StartPageFlow> {
 public:
  using Ptr = std::shared_ptr<StartPageFlow>;

  // Looks up every element of the page (InvalidDataError naming a missing one).
  explicit StartPageFlow(StartPagePanel& page);

  // ---- steps ----
  static engine::IEnumerator MainRoutine(Ptr flow);
  static engine::IEnumerator MajorUpdateRoutine(Ptr flow);
  static engine::IEnumerator AnnouncementStep(Ptr flow);
  static engine::IEnumerator SignInRoutine(Ptr flow);
  static engine::IEnumerator AccountCheckRoutine(Ptr flow);
  static engine::IEnumerator EnterApplicationRoutine(Ptr flow);
  // Downloads, checks and starts record's installer under the busy overlay; state tells how it
  // ended (Started: the application is quitting).
  static engine::IEnumerator DownloadAndLaunchRoutine(Ptr flow, VersionRecord record,
                                                      std::shared_ptr<InstallerDownloadState> state);

  // ---- busy overlay and sections ----
  // The overlay over poll; ends at the first frame after a second of game time in which the poll
  // reports done, or right after a cancel click (which runs the polled cancel action once).
  static engine::IEnumerator BusyRoutine(Ptr flow, std::function<BusyPoll()> poll);
  engine::IEnumerator ShowBusy(std::function<bool()> done, std::string text);
  engine::IEnumerator ShowBusyWithCancel(std::function<BusyPoll()> poll);
  // ShowBusy until result completes. (Routines yield this form: GCC 12 destroys a capturing
  // lambda made inside a co_yield expression twice.)
  template <class T>
  engine::IEnumerator ShowBusyUntil(const std::shared_ptr<AsyncResult<T>>& result, std::string_view text) {
    return ShowBusy([result] { return result->IsDone(); }, std::string(text));
  }
  // Shows section alone among its siblings and hides the busy overlay.
  void ShowSection(engine::VisualElement& section);
  // Shows text on the message section, hides the busy overlay and fades the page message out.
  void ShowMessage(const std::string& text);

  // ---- sign-in form ----
  void ShowSignInMode(bool signIn);
  void ShowPasswords(bool readable);
  void OnEmailKey(engine::KeyDownEvent& event);
  void OnPasswordKey(engine::KeyDownEvent& event);
  void OnConfirmKey(engine::KeyDownEvent& event);

  StartPagePanel& page;
  engine::VisualElement& root;
  engine::TextElement& versionLabel;
  engine::VisualElement& sections;
  engine::VisualElement& signInSection;
  engine::TextField& email;
  engine::TextField& password;
  engine::TextField& confirm;
  engine::VisualElement& signInButton;
  engine::VisualElement& signUpButton;
  engine::VisualElement& resetButton;
  engine::VisualElement& browserButton;
  engine::VisualElement& toSignUpButton;
  engine::VisualElement& toSignInButton;
  engine::TextElement& errorLabel;
  std::vector<engine::VisualElement*> showPasswordButtons;
  std::vector<engine::VisualElement*> hidePasswordButtons;

  std::shared_ptr<AsyncResult<bool>> reachability;
  WebApiClient::Result<WebApiClient::List<VersionRecord>> releaseList;

 private:
  // Binds the form's buttons and keys (once, by the main routine).
  void WireSignIn();
  // Starts routine on the page.
  void Start(engine::IEnumerator routine);
  static bool IsEnter(const engine::KeyDownEvent& event);
};

}  // namespace appweave::ui
