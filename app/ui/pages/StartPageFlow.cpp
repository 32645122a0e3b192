/*
 * Runs the start page from the reachability check to the hand-over to the next page. MainRoutine
 * prepares the form and picks a path: offline goes straight on, a failed release list ends in a
 * message, the sign-in scene goes to the sign-in, and any other start passes the upgrade offer and
 * the announcements first. The steps take the flow as a shared pointer, so a running coroutine
 * keeps the shared state alive. They wait for requests by yielding BusyRoutine, which polls until
 * the result is in and leaves its overlay showing for the next step to hide or reuse.
 */
#include "app/ui/pages/StartPageFlow.h"

#include <cmath>
#include <utility>

#include "app/core/AppStartup.h"
#include "app/core/CoreTexts.h"
#include "app/core/PageTracker.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/pages/AnnouncementPanel.h"
#include "app/ui/pages/InstallerLaunch.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/StartPagePanel.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/core/SceneManager.h"

namespace appweave::ui {

using engine::VisualElement;
namespace texts = PageTexts;

namespace {

VisualElement& Named(VisualElement& parent, std::string_view name) { return UiPanelBase::Require(parent.Q(name), name); }

template <class T>
T& NamedAs(VisualElement& parent, std::string_view name) {
  // A failed cast gives null, so Require rejects an element of the wrong type just as it does a
  // missing one.
  auto* element = dynamic_cast<T*>(parent.Q(name));
  return static_cast<T&>(UiPanelBase::Require(element, name));
}

std::vector<VisualElement*> AllNamed(VisualElement& parent, std::string_view name) {
  std::vector<VisualElement*> found;
  for (VisualElement* element : parent.Query(name)) found.push_back(element);
  return found;
}

}  // namespace

// The lookups narrow from root to sections to signInSection. Members are initialised in the order
// the class declares them, so these three must stay declared ahead of the elements searched for
// inside them.
StartPageFlow::StartPageFlow(StartPagePanel& startPage)
    : page(startPage),
      root(Named(UiPanelBase::GetRootElement(startPage), texts::kStartRoot)),
      versionLabel(NamedAs<engine::TextElement>(root, texts::kStartVersionLabel)),
      sections(Named(root, texts::kStartSections)),
      signInSection(Named(sections, texts::kSignInSection)),
      email(NamedAs<engine::TextField>(signInSection, texts::kSignInEmail)),
      password(NamedAs<engine::TextField>(signInSection, texts::kSignInPassword)),
      confirm(NamedAs<engine::TextField>(signInSection, texts::kSignInConfirm)),
      signInButton(Named(signInSection, texts::kSignInButton)),
      signUpButton(Named(signInSection, texts::kSignUpButton)),
      resetButton(Named(signInSection, texts::kSignInResetButton)),
      browserButton(Named(signInSection, texts::kSignInBrowserButton)),
      toSignUpButton(Named(signInSection, texts::kSignInToSignUp)),
      toSignInButton(Named(signInSection, texts::kSignInToSignIn)),
      errorLabel(NamedAs<engine::TextElement>(signInSection, texts::kSignInError)),
      showPasswordButtons(AllNamed(signInSection, texts::kSignInShowPassword)),
      hidePasswordButtons(AllNamed(signInSection, texts::kSignInHidePassword)) {}

void StartPageFlow::Start(engine::IEnumerator routine) { page.StartCoroutine(std::move(routine)); }

// ---- chain ----

engine::IEnumerator StartPageFlow::MainRoutine(Ptr flow) {
  flow->versionLabel.SetText(std::string(texts::kStartVersionPrefix) + RuntimeInfo::GetVersionLabel());
  flow->WireSignIn();
  flow->ShowSignInMode(true);
  flow->ShowPasswords(false);
  // No section is visible at first; a step brings up its own when it needs the user.
  for (const auto& child : flow->sections.Children()) UiPanelBase::Hide(*child);

  const engine::Ref<WebApiClient> client = flow->page.Client();
  flow->reachability = client->CheckFlag();
  co_yield flow->ShowBusyUntil(flow->reachability, texts::kStartBusyReach);
  if (!flow->reachability->Value()) {
    // Offline: no update check and no sign-in; the overlay stays while the next page loads.
    flow->Start(BusyRoutine(flow, [] { return BusyPoll{false, std::string(texts::kStartOffline), nullptr}; }));
    // Runs beside the overlay routine above, whose poll never reports done and offers no cancel,
    // so that routine does not end by itself.
    flow->Start(EnterApplicationRoutine(flow));
    co_return;
  }
  flow->releaseList = client->FetchRecordListC();
  co_yield flow->ShowBusyUntil(flow->releaseList, texts::kStartBusyReleases);
  const auto& list = flow->releaseList->Value();
  // A null list means there are no releases to work with. No further step is started, so the
  // message is where the chain stops.
  if (!list) {
    flow->ShowMessage(std::string(texts::kStartReleasesFailed));
    co_return;
  }
  flow->page.BuildUpdateList(*list);
  // Comes before the branch below so that both the sign-in path and the upgrade path have it
  // applied.
  UpdateChoice::ApplyRunningRelease(*list, engine::Application::version());
  // Loaded as the sign-in page (after a sign-out), the page asks for the account at once: the
  // upgrade offer and the news belong to the application's start.
  if (engine::SceneManager::GetActiveScene().name() == CoreTexts::kPageSignIn) {
    flow->Start(SignInRoutine(flow));
    co_return;
  }
  flow->Start(MajorUpdateRoutine(flow));
}

// Repeats the offer until the user skips it or an installer has started. Without a release of
// another major number it goes straight to the announcements.
engine::IEnumerator StartPageFlow::MajorUpdateRoutine(Ptr flow) {
  const auto latest = flow->page.FindLatestUpdate(true);
  if (latest) {
    VisualElement& section = Named(flow->sections, texts::kUpgradeSection);
    auto& notes = NamedAs<engine::TextElement>(section, texts::kUpgradeNotes);
    VisualElement& update = Named(section, texts::kUpgradeButton);
    VisualElement& skip = Named(section, texts::kUpgradeSkip);
    UiPanelBase::RegisterSharedHandlers(notes);
    notes.SetText(TextUtil::FormatIntText(texts::kUpgradeNotesFormatNumber, latest->Record.Notes));
    flow->ShowSection(section);
    co_yield flow->page.CreateRoutineA();
    for (;;) {
      // Needed on each turn: a download that ended without starting the installer leaves the busy
      // overlay up, and this call hides it and brings the offer back.
      flow->ShowSection(section);
      const auto choice = UiPanelBase::WaitForChoice({&update, &skip});
      co_yield choice;
      if (choice->Value() != &update) break;
      const auto state = std::make_shared<InstallerDownloadState>();
      engine::IEnumerator download = DownloadAndLaunchRoutine(flow, latest->Record, state);
      co_yield download;
      // The application is quitting with the installer started: nothing more to do.
      if (state->Started) co_return;
    }
    // Declined: the offer goes, so that the news and the sign-in after it stand alone.
    UiPanelBase::Hide(section);
  }
  flow->Start(AnnouncementStep(flow));
}

engine::IEnumerator StartPageFlow::DownloadAndLaunchRoutine(Ptr flow, VersionRecord record,
                                                            std::shared_ptr<InstallerDownloadState> state) {
  // The installer routine and the overlay run side by side and share only state, from which the
  // overlay reads Done and Text at each poll. The caller resumes when the overlay ends, which
  // after a very quick download is about a second after it began.
  flow->Start(InstallerLaunch::DownloadAndLaunchRoutine(std::move(record), state));
  // The overlay follows the download's progress text; the download has no cancel.
  engine::IEnumerator busy = flow->ShowBusyWithCancel([state] { return BusyPoll{state->Done, state->Text, nullptr}; });
  co_yield busy;
}

engine::IEnumerator StartPageFlow::AnnouncementStep(Ptr flow) {
  // Completed by the announcements' callback, whatever it reports.
  const auto done = std::make_shared<AsyncResult<bool>>();
  const engine::Ref<AnnouncementPanel> announcements = flow->page.GetComponent<AnnouncementPanel>();
  if (announcements) {
    flow->Start(announcements->ShowRoutine(flow->page, flow->page.Client(), [done](bool) {
      // The guard allows for repeated callbacks: the first completes done and later ones are
      // dropped.
      if (!done->IsDone()) done->SetResult(true);
    }));
  } else {
    // With no announcement panel there is nothing to wait for, and a completed result lets both
    // waits below pass.
    done->SetResult(true);
  }
  // The busy text stands while the news loads, not over the news once it shows: the user reads
  // and confirms each announcement, and the sign-in follows the last.
  VisualElement* section = announcements ? flow->page.GetPageFooter().Q(texts::kAnnouncementSection) : nullptr;
  const std::weak_ptr<VisualElement> shownSection = section ? section->weak_from_this() : std::weak_ptr<VisualElement>();
  // Loading is over when the section is visible or when done is set. The second test covers a run
  // in which the section never appears, and it is the only way out when the section is missing or
  // already destroyed.
  const std::function<bool()> loaded = [done, shownSection] {
    const auto shown = shownSection.lock();
    return done->IsDone() || (shown && UiPanelBase::IsShown(*shown));
  };
  co_yield flow->ShowBusy(loaded, std::string(texts::kStartBusyAnnouncements));
  // BusyRoutine ends without hiding its overlay, so it is taken down here before the user has to
  // read and confirm.
  UiPanelBase::Hide(Named(flow->root, texts::kStartBusy));
  const engine::WaitUntil confirmed{[done] { return done->IsDone(); }};
  co_yield confirmed;
  flow->Start(SignInRoutine(flow));
}

engine::IEnumerator StartPageFlow::EnterApplicationRoutine(Ptr flow) {
  co_yield flow->page.CreateRoutineB();
  // The frame body goes only after the page's routine has finished, and before the next page is
  // asked for.
  UiPanelBase::Hide(flow->page.RequirePart(UiTexts::kPartFrameBody));
  PageTracker::ShowPageC();
}

// ---- busy overlay and sections ----

engine::IEnumerator StartPageFlow::BusyRoutine(Ptr flow, std::function<BusyPoll()> poll) {
  VisualElement& overlay = Named(flow->root, texts::kStartBusy);
  VisualElement& spinner = Named(overlay, texts::kStartBusySpinner);
  UiPanelBase::Show(overlay);
  // Polled once ahead of the loop so that the text and the cancel button are already right when
  // the overlay first appears.
  BusyPoll last = poll();
  auto& label = NamedAs<engine::TextElement>(overlay, texts::kStartBusyText);
  VisualElement& cancel = Named(overlay, texts::kStartBusyCancel);
  label.SetText(last.Text);
  UiPanelBase::SetShown(last.Cancel != nullptr, cancel);
  // The click only sets a flag. The loop acts on it at its next turn, so the cancel action runs
  // inside the routine, and at most once because the routine returns right after it.
  const auto cancelRequested = std::make_shared<bool>(false);
  UiPanelBase::OnClick(cancel, [cancelRequested] { *cancelRequested = true; });
  const float start = engine::Time::time();
  for (;;) {
    // Tested before done, so a click that arrives together with the end of the work still counts
    // as a cancel.
    if (*cancelRequested) {
      if (last.Cancel) last.Cancel();
      co_return;
    }
    // Work done after 0.2 seconds holds the overlay until the first frame more than 1.0 second
    // after start. Work that finishes at 3 seconds is noticed by that frame's poll and ends the
    // routine one frame later.
    if (last.Done && engine::Time::time() > start + 1.0f) co_return;
    last = poll();
    label.SetText(last.Text);
    UiPanelBase::SetShown(last.Cancel != nullptr, cancel);
    // One full turn per second of game time: at 12.25 seconds the remainder 0.25 gives 90 degrees.
    const float turn = std::fmod(engine::Time::time(), 1.0f) * 360.0f;
    spinner.style().SetNumber(engine::StyleProperty::Rotate, turn);
    co_yield nullptr;
  }
}

engine::IEnumerator StartPageFlow::ShowBusy(std::function<bool()> done, std::string text) {
  // shared_from_this requires that a shared pointer already owns the flow. done is asked again at
  // every poll, while the text stays the same.
  return BusyRoutine(shared_from_this(), [done = std::move(done), text = std::move(text)] {
    return BusyPoll{done(), text, nullptr};
  });
}

engine::IEnumerator StartPageFlow::ShowBusyWithCancel(std::function<BusyPoll()> poll) {
  return BusyRoutine(shared_from_this(), std::move(poll));
}

void StartPageFlow::ShowSection(VisualElement& section) {
  UiPanelBase::ShowExclusive(section);
  UiPanelBase::Hide(Named(root, texts::kStartBusy));
}

void StartPageFlow::ShowMessage(const std::string& text) {
  VisualElement& section = Named(root, texts::kStartMessageSection);
  UiPanelBase::Show(section);
  NamedAs<engine::TextElement>(section, texts::kStartSectionLabel).SetText(text);
  UiPanelBase::Hide(Named(root, texts::kStartBusy));
  // Started rather than yielded, since this is a plain method: the caller goes on without waiting
  // for the routine.
  Start(page.CreateRoutineA());
}

}  // namespace appweave::ui
