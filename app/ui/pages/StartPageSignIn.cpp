// The start page's sign-in form and its two steps: signing in (stored session, e-mail, sign-up,
// password reset, browser) and checking the signed-in account.
#include <utility>

#include "app/core/AppStartup.h"
#include "app/core/AppState.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/ServerErrorReply.h"
#include "app/ui/pages/StartPageFlow.h"
#include "app/ui/pages/StartPagePanel.h"
#include "app/web/WebAccountService.h"

namespace appweave::ui {

using engine::VisualElement;
namespace texts = PageTexts;

namespace {

// Failures and successes send the same set of keys. A success passes an empty message, and the two
// detail keys are empty in both cases.
void SendSignInResult(bool success, const std::string& method, TelemetryValue message) {
  Telemetry::Send(7, 16,
                  {{std::string(texts::kEventKeySuccess), success},
                   {std::string(texts::kEventKeyMethod), method},
                   {std::string(texts::kEventKeyMessage), std::move(message)},
                   {std::string(texts::kEventKeyDetailA), std::monostate{}},
                   {std::string(texts::kEventKeyDetailB), std::monostate{}}});
}

// Used for sign-up and password reset. kind is given for failures; without it the key is still
// sent, with an empty value.
void SendRequestResult(std::string_view method, bool success, const std::optional<std::string>& kind) {
  Telemetry::Send(7, 7,
                  {{std::string(texts::kEventKeyMethod), std::string(method)},
                   {std::string(texts::kEventKeySuccess), success},
                   {std::string(texts::kEventKeyFieldKind),
                    kind ? TelemetryValue(*kind) : TelemetryValue(std::monostate{})}});
}

// Only a text of length zero counts as empty: a single space passes. The pointers are used
// unchecked, so none may be null.
bool AnyEmpty(std::initializer_list<const engine::TextField*> fields) {
  for (const auto* field : fields) {
    if (field->value().empty()) return true;
  }
  return false;
}

// Focuses field on the next frame (the key that asked is handled by then).
void FocusNextFrame(StartPagePanel& page, engine::VisualElement& field) {
  // The field may be gone by the time the delayed call runs; then nothing is focused.
  const std::weak_ptr<engine::VisualElement> target = field.weak_from_this();
  CoroutineUtil::RunAfterDelay(
      engine::Ref<engine::MonoBehaviour>(std::static_pointer_cast<engine::MonoBehaviour>(page.shared_from_this())),
      [target] {
        if (const auto element = target.lock()) element->Focus();
      },
      0.0f);
}

// A left click event, as the pointer gives it (the form's steps wait for click events).
void SendClick(engine::VisualElement& element) {
  // Enter thus takes the same road as the mouse, and the checks in SignInRoutine apply to both.
  engine::ClickEvent click;
  click.button = 0;
  element.SendEvent(click);
}

}  // namespace

void StartPagePanel::ReportSignInFailure(const std::string& method, const std::string& message) {
  SendSignInResult(false, method, message);
}

// ---- form ----

void StartPageFlow::WireSignIn() {
  // Works only once a shared pointer owns the flow. Before that the weak pointer would be empty
  // and each callback bound here would do nothing.
  const std::weak_ptr<StartPageFlow> weak = weak_from_this();
  // Wraps an action so that each click first locks the flow: a click after the flow has gone is
  // ignored, and during the call the lock keeps the flow alive.
  const auto with = [weak](auto action) {
    return [weak, action] {
      if (const auto flow = weak.lock()) action(*flow);
    };
  };
  UiPanelBase::OnClick(toSignUpButton, with([](StartPageFlow& f) { f.ShowSignInMode(false); }));
  UiPanelBase::OnClick(toSignInButton, with([](StartPageFlow& f) { f.ShowSignInMode(true); }));
  for (VisualElement* button : showPasswordButtons) {
    UiPanelBase::OnClick(*button, with([](StartPageFlow& f) { f.ShowPasswords(true); }));
  }
  for (VisualElement* button : hidePasswordButtons) {
    UiPanelBase::OnClick(*button, with([](StartPageFlow& f) { f.ShowPasswords(false); }));
  }
  using Handler = void (StartPageFlow::*)(engine::KeyDownEvent&);
  const auto key = [weak](Handler handler) {
    return [weak, handler](engine::KeyDownEvent& event) {
      if (const auto flow = weak.lock()) ((*flow).*handler)(event);
    };
  };
  // In the trickle-down phase the event passes the field before it reaches a focused element
  // inside it, so the handler can stop Enter on its way there.
  email.RegisterCallback<engine::KeyDownEvent>(key(&StartPageFlow::OnEmailKey), engine::TrickleDown::TrickleDown);
  password.RegisterCallback<engine::KeyDownEvent>(key(&StartPageFlow::OnPasswordKey), engine::TrickleDown::TrickleDown);
  confirm.RegisterCallback<engine::KeyDownEvent>(key(&StartPageFlow::OnConfirmKey), engine::TrickleDown::TrickleDown);
}

// The mode is not stored anywhere: which elements are visible is the mode, and OnPasswordKey reads
// it back from the confirmation field.
void StartPageFlow::ShowSignInMode(bool signIn) {
  UiPanelBase::SetShown(signIn, {&toSignUpButton, &signInButton, &resetButton});
  UiPanelBase::SetShown(!signIn, {&confirm, &toSignInButton, &signUpButton});
  // The confirmation's row goes with it, so its show and hide buttons never stand alone.
  if (confirm.parent() != nullptr && confirm.parent() != password.parent()) UiPanelBase::SetShown(!signIn, *confirm.parent());
  // Drops a message that belonged to the form as it was before the switch.
  errorLabel.SetText("");
}

// Both fields change together and the buttons offer the opposite action: with readable true the
// text is plain and only the hide buttons show.
void StartPageFlow::ShowPasswords(bool readable) {
  password.SetPasswordField(!readable);
  confirm.SetPasswordField(!readable);
  for (VisualElement* button : showPasswordButtons) UiPanelBase::SetShown(!readable, *button);
  for (VisualElement* button : hidePasswordButtons) UiPanelBase::SetShown(readable, *button);
}

bool StartPageFlow::IsEnter(const engine::KeyDownEvent& event) {
  return event.keyCode == engine::KeyCode::Return || event.keyCode == engine::KeyCode::KeypadEnter;
}

void StartPageFlow::OnEmailKey(engine::KeyDownEvent& event) {
  if (!IsEnter(event)) return;
  // Enter is used up here; other keys have already returned above and reach the field as usual.
  event.StopPropagation();
  FocusNextFrame(page, password);
}

void StartPageFlow::OnPasswordKey(engine::KeyDownEvent& event) {
  if (!IsEnter(event)) return;
  event.StopPropagation();
  // A visible confirmation field means sign-up mode, where Enter moves on to it. In sign-in mode
  // this is the last field, so Enter submits.
  if (UiPanelBase::IsShown(confirm)) {
    FocusNextFrame(page, confirm);
  } else {
    SendClick(signInButton);
  }
}

void StartPageFlow::OnConfirmKey(engine::KeyDownEvent& event) {
  if (!IsEnter(event)) return;
  event.StopPropagation();
  // Whether the two passwords match is not tested here but in SignInRoutine, as for a mouse click.
  SendClick(signUpButton);
}

// ---- sign-in step ----

engine::IEnumerator StartPageFlow::SignInRoutine(Ptr flow) {
  const engine::Ref<WebApiClient> client = flow->page.Client();
  // The stored session is the first candidate. A method that succeeds later replaces account with
  // its own result, so the top of the loop is the one place where a sign-in is finished.
  auto account = client->FetchAccount();
  co_yield flow->ShowBusyUntil(account, texts::kSignInBusyAccount);
  // Goes with account: each branch that replaces the account also sets the method reported for it.
  std::string method(texts::kSignInMethodStored);
  for (;;) {
    if (account->Value()) {
      // Must be set before the account check starts, because that step reads the user's name from
      // it.
      AppState::Account = account->Value();
      // The password is needed no longer.
      flow->password.SetValueWithoutNotify("");
      flow->confirm.SetValueWithoutNotify("");
      SendSignInResult(true, method, std::monostate{});
      flow->Start(AccountCheckRoutine(flow));
      co_return;
    }
    // Also reached after a failed request, whose overlay is still up. ShowSection hides it, so the
    // error text set in the branch below can be read.
    flow->ShowSection(flow->signInSection);
    co_yield flow->page.CreateRoutineA();
    const auto choice = UiPanelBase::WaitForChoice(
        {&flow->signInButton, &flow->signUpButton, &flow->resetButton, &flow->browserButton});
    co_yield choice;
    const VisualElement* chosen = choice->Value();

    if (chosen == &flow->signInButton) {
      // Tested before a request is made. account still holds no value, so continue leads back to
      // the form with the message showing.
      if (AnyEmpty({&flow->email, &flow->password})) {
        flow->errorLabel.SetText(std::string(texts::kSignInE1));
        continue;
      }
      const auto reply = client->FetchAccountPairA(flow->email.value(), flow->password.value());
      co_yield flow->ShowBusyUntil(reply, texts::kSignInBusySignIn);
      // Both names refer into the result that reply owns, so reply has to outlive their use.
      const auto& [auth, error] = reply->Value();
      // A reply with neither an error nor a session also counts as failed and is described from an
      // empty text. Of the two described parts, message is for the user and kind for the
      // telemetry.
      if (error || !auth) {
        const auto [message, kind] = ServerErrorReply::Describe(error ? error->Text : std::string());
        flow->errorLabel.SetText(message);
        StartPagePanel::ReportSignInFailure(std::string(texts::kSignInEmail), kind);
      } else {
        method = std::string(texts::kSignInEmail);
        // Wrapped as a completed result so that the next turn can read it like the stored session.
        // Should the account inside be null, the form simply comes back.
        account = AsyncResult<AccountRecordPtr>::Completed(auth->Account);
      }
    } else if (chosen == &flow->signUpButton) {
      if (AnyEmpty({&flow->email, &flow->password, &flow->confirm})) {
        flow->errorLabel.SetText(std::string(texts::kSignInE1));
        continue;
      }
      // Compared here first, so a mistyped password costs no request.
      if (flow->password.value() != flow->confirm.value()) {
        flow->errorLabel.SetText(std::string(texts::kSignInE2));
        continue;
      }
      const auto reply =
          client->FetchAccountPairB(flow->email.value(), flow->password.value(), flow->confirm.value());
      co_yield flow->ShowBusyUntil(reply, texts::kSignInBusySignIn);
      const auto& [auth, error] = reply->Value();
      const bool success = !error && auth;
      // Filled exactly when success is false, which is what allows the failure branch below to use
      // it without a test.
      std::optional<std::pair<std::string, std::string>> described;
      if (!success) described = ServerErrorReply::Describe(error ? error->Text : std::string());
      // Reports the sign-up request itself. After a success the top of the loop also reports the
      // sign-in, so one sign-up can send two events.
      SendRequestResult(texts::kSignUpButton, success,
                        described ? std::optional<std::string>(described->second) : std::nullopt);
      if (success) {
        method = std::string(texts::kSignUpButton);
        account = AsyncResult<AccountRecordPtr>::Completed(auth->Account);
      } else {
        flow->errorLabel.SetText(described->first);
      }
    } else if (chosen == &flow->resetButton) {
      if (flow->email.value().empty()) {
        flow->errorLabel.SetText(std::string(texts::kSignInE3));
        continue;
      }
      // Copied before the wait, so the confirmation names the address that was asked for even if
      // the field has changed since.
      const std::string address = flow->email.value();
      const auto reply = client->FetchStatusWithRecord(address);
      co_yield flow->ShowBusyUntil(reply, texts::kSignInBusyReset);
      const auto& [ok, error] = reply->Value();
      const bool success = ok && !error;
      std::optional<std::pair<std::string, std::string>> described;
      if (!success) described = ServerErrorReply::Describe(error ? error->Text : std::string());
      SendRequestResult(texts::kSignInMethodReset, success,
                        described ? std::optional<std::string>(described->second) : std::nullopt);
      // A reset signs nobody in: account stays without a value and the form returns with either
      // text in the same label.
      flow->errorLabel.SetText(success ? std::string(texts::kSignInResetPrefix) + address +
                                             std::string(texts::kSignInResetSuffix)
                                       : described->first);
    } else if (chosen == &flow->browserButton) {
      // Shared by the cancel action and this routine, since the action runs inside the overlay's
      // coroutine.
      const auto cancelled = std::make_shared<bool>(false);
      const auto pending = client->OpenAccountPage();
      // A cancel also ends the client's wait for the callback file, so a late file signs nobody in.
      const engine::Ref<WebApiClient> waiting = client;
      // Each poll supplies a cancel action, so the cancel button stays visible for the whole wait.
      engine::IEnumerator busy = flow->ShowBusyWithCancel([pending, cancelled, waiting] {
        return BusyPoll{pending->IsDone(), std::string(texts::kSignInBusyBrowser), [cancelled, waiting] {
                          *cancelled = true;
                          if (waiting) waiting->CancelAccountPage();
                        }};
      });
      co_yield busy;
      // After a cancel the overlay can end while pending is still open, so IsDone is tested before
      // the value is read. The outcome depends on pending alone; cancelled only selects the reason
      // reported.
      if (!pending->IsDone() || !pending->Value()) {
        StartPagePanel::ReportSignInFailure(std::string(texts::kSignInBrowserButton),
                                            std::string(*cancelled ? texts::kSignInC1 : texts::kSignInC2));
      } else {
        method = std::string(texts::kSignInBrowserButton);
        // Already a result of the same type as the stored session, so it needs no wrapping.
        account = pending;
      }
    }
  }
}

// ---- account check step ----

engine::IEnumerator StartPageFlow::AccountCheckRoutine(Ptr flow) {
  const engine::Ref<WebApiClient> client = flow->page.Client();
  const auto accountFlag = client->FetchAccountFlag();
  co_yield flow->ShowBusyUntil(accountFlag, texts::kSignInBusyFlag);
  // A true flag goes straight to the next page, and the account section's elements are looked up
  // only when it is false.
  if (accountFlag->Value()) {
    flow->Start(EnterApplicationRoutine(flow));
    co_return;
  }
  VisualElement& section = UiPanelBase::Require(flow->sections.Q(texts::kAccountSection), texts::kAccountSection);
  auto* label = dynamic_cast<engine::TextElement*>(section.Q(texts::kStartSectionLabel));
  // The cast gives null for a missing or wrongly typed element. Require stops on that, so label
  // can be used unchecked below.
  UiPanelBase::Require(label, texts::kStartSectionLabel);
  VisualElement& retry = UiPanelBase::Require(section.Q(texts::kAccountRetry), texts::kAccountRetry);
  VisualElement& resend = UiPanelBase::Require(section.Q(texts::kAccountResend), texts::kAccountResend);
  VisualElement& signOut = UiPanelBase::Require(section.Q(texts::kAccountSignOut), texts::kAccountSignOut);
  flow->ShowSection(section);
  // Empty when no account is set, so the text can still be built.
  const std::string name = AppState::Account ? AppState::Account->Name() : std::string();
  label->SetText(UiPanelBase::ReplacePlaceholders(
      flow->root, std::string(texts::kAccountCheckPrefix) + TextUtil::Wrap(name) + std::string(texts::kAccountCheckSuffix)));
  co_yield flow->page.CreateRoutineA();
  const auto choice = UiPanelBase::WaitForChoice({&retry, &resend, &signOut});
  co_yield choice;
  if (choice->Value() == &retry) {
    // A new run of this step asks for the flag again, while the present one ends.
    flow->Start(AccountCheckRoutine(flow));
  } else if (choice->Value() == &resend) {
    // The reply is awaited but its value is not read: whatever it holds, the account is checked
    // again.
    const auto reply = client->FetchRecordG(name);
    co_yield flow->ShowBusyUntil(reply, texts::kSignInBusyResend);
    flow->Start(AccountCheckRoutine(flow));
  } else if (choice->Value() == &signOut) {
    // The event goes out before the sign-out itself. This branch starts no further step, so the
    // chain ends here.
    Telemetry::Send(7, 17,
                    {{std::string(texts::kEventKeySignOutSource), std::string(texts::kEventSignOutSource)},
                     {std::string(texts::kEventKeyMessage), std::string(texts::kEventSignOutMessage)},
                     {std::string(texts::kEventKeySignOutUser), true}});
    WebAccountService service(client);
    WebAccount::SignOut(service);
  }
}

}  // namespace appweave::ui
