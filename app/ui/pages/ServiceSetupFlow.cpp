// GuidedFlowPanel::ServiceSetupFlow: the guided step that finds the tracking services on the
// network, offers them, has one tested (ServiceSetupState::TryConnect) and, on closing, checks
// again the service that was set up before.
#include <algorithm>
#include <memory>

#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/TextUtil.h"
#include "app/tracking/LocalServiceConfig.h"
#include "app/tracking/ServerDiscovery.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/GuidedFlowPanel.h"
#include "app/ui/pages/GuidedFlowTexts.h"
#include "app/ui/pages/ServiceHostText.h"
#include "app/ui/pages/ServiceSetupState.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/RichText.h"

namespace appweave::ui {

namespace T = GuidedFlowTexts;
using engine::Button;
using engine::VisualElement;

namespace {

// An empty text is blank as well. ScanRoutine treats a reply with a blank name as no usable
// answer.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

std::string CountText(std::size_t named) {
  return std::to_string(named) + " service" + (named == 1 ? std::string() : std::string(T::kPluralSuffix)) + " found";
}

// The handlers the flow registers, removed (and the close and keep buttons enabled again)
// whenever the flow ends or is stopped.
class FlowHandlers {
 public:
  FlowHandlers(Button& close, Button& keep) : close_(&close), keep_(&keep) {}
  ~FlowHandlers() {
    for (auto& [button, id] : ids_) {
      if (Button* live = button.Get()) live->clickable().RemoveClicked(id);
    }
    for (const auto& button : {close_, keep_}) {
      if (Button* live = button.Get()) live->SetEnabled(true);
    }
  }
  FlowHandlers(const FlowHandlers&) = delete;
  FlowHandlers& operator=(const FlowHandlers&) = delete;
  void Add(Button& button, std::function<void()> action) {
    // The id from AddClicked is what the destructor needs to take this handler off again; it is
    // kept with a weak link to its button, which may be gone by then.
    ids_.emplace_back(&button, button.clickable().AddClicked(std::move(action)));
  }

 private:
  WeakElement<Button> close_;
  WeakElement<Button> keep_;
  std::vector<std::pair<WeakElement<Button>, int>> ids_;
};

// The end of a scan, run when it completes and when the flow is stopped during it.
class ScanExit {
 public:
  // The elements are taken as weak links now because the destructor may run after the page's
  // document is dropped, when the state's raw pointers would dangle. The later members read state_
  // and not the parameter, which has been moved from; this relies on state_ being declared first.
  explicit ScanExit(std::shared_ptr<ServiceSetupState> state, engine::Coroutine spinner)
      : state_(std::move(state)), panel_(state_->Panel->Self()), spinner_(std::move(spinner)),
        scanSpinner_(state_->SecondarySpinner), list_(state_->ServiceList), scan_(state_->ErrorExtraB),
        link_(state_->ActionButton), keep_(state_->KeepButton) {}
  ~ScanExit() {
    ServiceSetupState& s = *state_;
    if (panel_) panel_->StopCoroutine(spinner_);
    // OnElementClicked drops clicks while Busy is set, so this must be cleared on each way out of
    // a scan or the buttons would stay dead.
    s.Busy = false;
    if (auto* spinner = scanSpinner_.Get()) UiPanelBase::Hide(*spinner);
    if (auto* list = list_.Get()) list->SetEnabled(true);
    if (auto* scan = scan_.Get()) scan->SetText(std::string(T::kScanLabel));
    // The link button read "Searching…" while the scan ran; it leads to the default link again.
    if (auto* link = link_.Get()) link->SetText(std::string(T::kLinkText));
    if (auto* keep = keep_.Get()) {
      keep->SetEnabled(true);
      // ScanRoutine hid the keep button. It comes back only if there is a service to keep and the
      // flow is still open; a cancelled flow is already closing.
      UiPanelBase::SetShown(s.WasConfigured && !s.Cancelled && !s.Done, *keep);
    }
  }
  ScanExit(const ScanExit&) = delete;
  ScanExit& operator=(const ScanExit&) = delete;

 private:
  std::shared_ptr<ServiceSetupState> state_;
  engine::Ref<engine::MonoBehaviour> panel_;
  engine::Coroutine spinner_;
  WeakElement<> scanSpinner_;
  WeakElement<> list_;
  WeakElement<Button> scan_;
  WeakElement<Button> link_;
  WeakElement<Button> keep_;
};

void SendChosen(const std::string& name, bool isCurrent, bool automatic) {
  Telemetry::Send(10, 8, {{std::string(T::kKeyName), name},
                          {std::string(T::kKeyIsCurrent), isCurrent},
                          {std::string(T::kKeyAutomatic), automatic}});
}

// Candidate hosts of a scan in order, without repeats, at most `limit`, each one an address or a
// host name (others dropped with a log line).
std::vector<std::string> CandidateHosts(const ServiceSetupState& s, const std::vector<std::string>& discovered,
                                        std::size_t limit) {
  std::vector<std::string> hosts;
  auto add = [&hosts](const std::string& host, std::string_view what) {
    if (!ServiceHostText::CheckOrLog(host, what)) return;
    // A repeated host keeps its first place, so a stored host that discovery also finds is still
    // asked first.
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(host);
  };
  if (s.WasConfigured) add(s.StoredHost, "Service set-up: stored host");
  for (const std::string& address : discovered) add(address, "Service set-up: discovered host");
  add(std::string(T::kFixedCandidateHost), "Service set-up: fixed host");
  // The cut takes from the tail, so the fixed host is the first to go. With a limit of 3, stored
  // A, discovered B, A, C and fixed F give A, B, C.
  if (hosts.size() > limit) hosts.resize(limit);
  return hosts;
}

// Searches, asks each host for its name, then paints the results. Candidate i is shown on
// entries[i], and SetupFlowRoutine turns a clicked button back into a candidate by the same index,
// so the two orders must stay equal. The state is passed as a shared pointer so that it lives as
// long as this routine.
engine::IEnumerator ScanRoutine(std::shared_ptr<ServiceSetupState> state, std::vector<Button*> entries,
                                engine::TextElement* countLabel) {
  ServiceSetupState& s = *state;
  GuidedFlowPanel& panel = *s.Panel;
  // Sent before anything changes: GetStepEventText reads Busy and the visible elements, and would
  // report the search itself once the lines below have run.
  Telemetry::Send(10, 5, {{std::string(T::kKeyElement), std::string(T::kScanEventName)},
                          {std::string(T::kKeyStep), s.GetStepEventText()},
                          {std::string(T::kKeyConfigured), s.WasConfigured}});
  s.Busy = true;
  s.Link = std::string(T::kDefaultLink);
  s.ActionButton->SetText(std::string(T::kLinkSearchingText));
  s.ServiceList->SetEnabled(false);
  s.KeepButton->SetEnabled(false);
  s.StatusLabel->SetText(std::string(T::kSearchingHeading));
  UiPanelBase::Show(*s.StatusLabel);
  UiPanelBase::Hide({s.KeepButton, s.ErrorExtraA, s.ListExtra});
  // The spinner sits inside the scan button, so the label is emptied to make room for it; ScanExit
  // puts the label back.
  s.ErrorExtraB->SetText("");
  UiPanelBase::Show(*s.SecondarySpinner);
  std::vector<std::string> discovered;
  {
    // This guard covers the part of the scan that waits. It runs at the end of the block, before
    // the results are painted and before TryConnect, and also when the routine is destroyed while
    // suspended.
    ScanExit exit(state, CoroutineUtil::RunEveryFrame(panel.Self(),
                                                      [state] { state->SpinSecondary(); }));
    {
      // The discovery exists only inside this inner block; its addresses are copied out and it is
      // gone before the first host is asked.
      ServerDiscovery discovery(std::string(T::kDiscoveryType), panel.DiscoveryOptions);
      co_yield s.RunStep(discovery.CreateProbeRoutine(T::kDiscoverySeconds));
      discovered = discovery.Addresses();
    }
    // The limit is the number of entry buttons, so each candidate has a button to be shown on.
    const std::vector<std::string> hosts = CandidateHosts(s, discovered, entries.size());
    s.Candidates.clear();
    for (const std::string& host : hosts) {
      if (s.Cancelled) break;
      PrimaryServiceEndpoint endpoint;
      ServiceRequestOutcome outcome;
      co_yield s.RunStep(LocalServiceEndpoint::SendGetTo(&endpoint, host, outcome, T::kProbeTimeoutSeconds));
      // Failed covers a request routine that threw, and outcome covers a request that ended
      // without success. Both are read straight after the step, since the next RunStep resets
      // Failed.
      if (!s.Failed && outcome.IsSuccess() && !IsBlank(endpoint.AddressB)) {
        const std::string& name = endpoint.AddressB;
        const bool known = std::any_of(s.Candidates.begin(), s.Candidates.end(),
                                       [&name](const ServiceCandidate& c) { return c.Name == name; });
        // One service reachable under two hosts is listed once, under the host asked first. If
        // hosts A and B both answer "T1", only A is kept, and B is not listed as unnamed either.
        if (!known) s.Candidates.push_back({host, name});
      } else if (std::find(discovered.begin(), discovered.end(), host) != discovered.end()) {
        s.Candidates.push_back({host, std::nullopt});
      }
    }
  }
  // After a cancel the candidate list may be incomplete, so nothing is painted, reported or
  // connected; the main loop sees the same flag and goes on to closing.
  if (s.Cancelled) co_return;

  s.ErrorExtraB->EnableInClassList(T::kScanEmptyClass, s.Candidates.empty());
  s.ErrorExtraB->EnableInClassList(T::kScanFoundClass, !s.Candidates.empty());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Button& entry = *entries[i];
    UiPanelBase::SetShown(i < s.Candidates.size(), entry);
    if (i >= s.Candidates.size()) continue;
    const ServiceCandidate& candidate = s.Candidates[i];
    // An entry without a name cannot be clicked; the main loop checks the name again before it
    // connects.
    entry.SetEnabled(candidate.Name.has_value());
    // The name comes from the network and the label reads rich text, so it is escaped to keep any
    // markup in it from taking effect.
    ElementQuery::Require<engine::TextElement>(entry, T::kEntryNameLabel)
        .SetText(candidate.Name ? engine::RichText::Escape(*candidate.Name) : std::string(T::kUnnamedText));
    auto& marker = ElementQuery::Require<engine::TextElement>(entry, T::kEntryMarkerLabel);
    marker.SetText(std::string(T::kMarkerText));
    // A missing name never equals ConfiguredName, even an empty one, so an unnamed entry is never
    // marked as the current service.
    UiPanelBase::SetShown(s.WasConfigured && candidate.Name == s.ConfiguredName, marker);
  }
  // Only named services are counted, while the list shows unnamed ones too. Three candidates of
  // which one has no name give a count of 2 and a list of three entries.
  const auto named = static_cast<std::size_t>(std::count_if(
      s.Candidates.begin(), s.Candidates.end(), [](const ServiceCandidate& c) { return c.Name.has_value(); }));
  countLabel->SetText(CountText(named));
  UiPanelBase::SetShown(named > 0, *countLabel);
  UiPanelBase::SetShown(!s.Candidates.empty(), *s.ServiceList);
  UiPanelBase::SetShown(s.Candidates.empty(), *s.ListExtra);
  UiPanelBase::Hide({s.ListHeader, s.ErrorPanel});
  if (named > 0) {
    s.StatusLabel->SetText(std::string(s.WasConfigured ? T::kResultConfigured : T::kResultNew));
    UiPanelBase::Show(*s.StatusLabel);
    UiPanelBase::Hide(*s.ErrorExtraA);
  } else {
    // This branch can still have candidates, all of them unnamed. ShowError then keeps the list
    // visible under the message.
    s.ShowError(std::string(T::kNoServiceMessage));
  }
  Telemetry::Send(10, 7, {{std::string(T::kKeyElement), std::string(T::kScanEventName)},
                          {std::string(T::kKeyCandidates), static_cast<std::int32_t>(s.Candidates.size())},
                          {std::string(T::kKeyNamed), static_cast<std::int32_t>(named)}});
  // A single named service is tested without a click only when none was set up before; otherwise
  // the user decides between keeping the old one and switching.
  if (named == 1 && !s.WasConfigured) {
    const auto first = std::find_if(s.Candidates.begin(), s.Candidates.end(),
                                    [](const ServiceCandidate& c) { return c.Name.has_value(); });
    SendChosen(*first->Name, false, true);
    // The index counts all candidates, not just the named ones: an unnamed entry followed by the
    // named one gives 1. The search above cannot miss, because exactly one name was counted.
    co_yield s.TryConnect(static_cast<std::int32_t>(first - s.Candidates.begin()));
  }
}

// The closing re-check of the service set up before; false with a message when it fails.
engine::IEnumerator RecheckRoutine(std::shared_ptr<ServiceSetupState> state, std::shared_ptr<bool> result) {
  ServiceSetupState& s = *state;
  // Closing with the keep button has set Cancelled, and RunStep does no work while it is set.
  // Without this reset both requests would be skipped and the check would fail.
  s.Cancelled = false;
  std::string message;
  PrimaryServiceEndpoint primary;
  ServiceRequestOutcome primaryOutcome;
  co_yield s.RunStep(
      LocalServiceEndpoint::SendGetTo(&primary, s.StoredHost, primaryOutcome, T::kProbeTimeoutSeconds));
  // An answer alone is not enough: another service that now uses the same host has a different
  // name and fails here.
  if (s.Failed || !primaryOutcome.IsSuccess() || primary.AddressB != s.ConfiguredName) {
    message = std::string(T::kRecheckNameMessage);
  } else {
    StringListEndpoint list;
    ServiceRequestOutcome listOutcome;
    co_yield s.RunStep(LocalServiceEndpoint::SendGetTo(&list, s.StoredHost, listOutcome, T::kProbeTimeoutSeconds));
    if (s.Failed || !listOutcome.IsSuccess()) message = std::string(T::kRecheckListMessage);
  }
  if (message.empty()) {
    // The service of an earlier run answered as it was set up: this run takes it as connected.
    if (s.FromEarlierRun) s.AdoptService(primary);
    *result = true;
    co_return;
  }
  MessageQueue::Post(message, MessageKind::Error);
  engine::Debug::LogError(std::string(T::kConnectionFailedLog) + "the service " + s.ConfiguredName + " at " +
                          s.StoredHost + " failed its re-check: " + message);
  *result = false;
}

// Runs the whole set-up: it prepares the state and the elements, waits for clicks and hands them
// to the scan or the connection test, then closes and reports. The click handlers only change
// flags in the shared state; the work is done here, one frame at a time.
engine::IEnumerator SetupFlowRoutine(GuidedFlowPanel* panel, engine::Ref<engine::MonoBehaviour> host,
                                     std::function<void(bool)> onFinished) {
  // Start.
  auto state = std::make_shared<ServiceSetupState>(*panel);
  ServiceSetupState& s = *state;
  panel->CurrentSetup = state;
  s.HostComponent = host.shared();
  // A service set up in an earlier run counts as set up: the flow offers to keep it (the closing
  // re-check confirms it still answers with its name) instead of a search from scratch.
  const std::string earlierName = LocalServiceConfig::ServiceName();
  // The stored name counts only if this run has no connected service yet, so the two sources of
  // ConfiguredName below never compete.
  s.FromEarlierRun = !AppState::NavigationFlags.A && !earlierName.empty();
  s.WasConfigured = AppState::NavigationFlags.A || s.FromEarlierRun;
  s.StoredHost = LocalServiceConfig::Host();
  s.ConfiguredName = s.FromEarlierRun ? earlierName : AppState::ServiceEndpoint.AddressB;
  // Must come before the first use of an element pointer; they are all null until then.
  s.FindElements();
  std::vector<Button*> entries = s.ServiceList->Query<Button>();
  auto* countLabel = &ElementQuery::Require<engine::TextElement>(*s.ServiceList, T::kCountLabel);
  // Gives the service page button a host to open before any connection has been tried.
  s.LastHost = s.StoredHost;
  s.Link = std::string(T::kDefaultLink);

  UiPanelBase::OnClick(*s.ActionButton, [state] { state->OpenLink(); });
  UiPanelBase::OnClick(*s.ErrorPanel, [state] { state->OpenServicePage(); });
  // Held by the routine itself, so the handlers come off when the flow ends and also when it is
  // stopped halfway. They capture the state strongly and would otherwise keep it alive.
  FlowHandlers handlers(panel->GetBarButton4(), *s.KeepButton);
  std::vector<Button*> choices = entries;
  choices.push_back(s.ErrorExtraB);
  choices.push_back(s.AcceptButton);
  choices.push_back(s.DeclineButton);
  for (Button* button : choices) handlers.Add(*button, [state, button] { state->OnElementClicked(*button); });
  handlers.Add(panel->GetBarButton4(), [state] { state->OnCloseClicked(); });
  handlers.Add(*s.KeepButton, [state] { state->OnDismissed(); });

  s.ErrorExtraB->SetText(std::string(T::kScanLabel));
  s.ErrorExtraB->EnableInClassList(T::kScanEmptyClass, true);
  s.ErrorExtraB->EnableInClassList(T::kScanFoundClass, false);
  s.KeepButton->SetText(std::string(T::kKeepText));
  s.KeepButton->SetEnabled(true);
  panel->GetBarButton4().SetEnabled(true);
  UiPanelBase::SetShown(s.WasConfigured, *s.KeepButton);
  UiPanelBase::Show({&panel->GetBarButton3(), &panel->GetBarButton4(), s.ListHeader, s.StatusLabel, s.ErrorExtraB});
  UiPanelBase::Hide({&panel->GetBarButton2(), &panel->GetBarButton1(), s.SecondarySpinner, s.ErrorExtraA,
                     s.ServiceList, s.Spinner, s.ListExtra, s.ErrorPanel});
  panel->GetBarButton3().SetText(std::string(T::kSetupTitle));
  const std::string heading =
      s.WasConfigured ? engine::RichText::Escape(s.ConfiguredName) + std::string(T::kConfiguredSuffix)
                      : std::string(T::kIntroPrefix) + TextUtil::Wrap(T::kScanLabel) + std::string(T::kIntroSuffix);
  s.StatusLabel->SetText(UiPanelBase::ReplacePlaceholders(UiPanelBase::GetRootElement(*panel), heading));
  co_yield panel->OpenFooterRoutine(panel->GetSection1(), 2, 0);
  panel->SlideToStep(panel->GetSection1());

  // Main loop.
  while (!s.Done && !s.Cancelled) {
    // Cleared in each round so that a click is handled once. OnElementClicked sets it, and the
    // wait below looks at it every frame.
    s.Choice = nullptr;
    while (s.Choice == nullptr && !s.Cancelled) co_yield nullptr;
    // The loop condition then ends the loop, and closing starts without acting on a choice made in
    // the same frame.
    if (s.Cancelled) continue;
    if (s.Choice == s.ErrorExtraB) {
      co_yield ScanRoutine(state, entries, countLabel);
      continue;
    }
    const auto found = std::find(entries.begin(), entries.end(), s.Choice);
    // The accept and decline buttons share the same handler but are not entries, so they start
    // nothing here.
    if (found == entries.end()) continue;
    const auto index = static_cast<std::size_t>(found - entries.begin());
    if (index >= s.Candidates.size() || !s.Candidates[index].Name) continue;
    const std::string& name = *s.Candidates[index].Name;
    SendChosen(name, s.WasConfigured && name == s.ConfiguredName, false);
    co_yield s.TryConnect(static_cast<std::int32_t>(index));
  }

  // Closing.
  panel->GetBarButton4().SetEnabled(false);
  s.KeepButton->SetEnabled(false);
  UiPanelBase::Hide(*s.KeepButton);
  // The close button sets Leave and gives false even if a service is set up. The keep button
  // leaves Done false, so the result rests on WasConfigured, subject to the re-check below.
  bool result = s.Leave ? false : (s.Done || s.WasConfigured);
  // The re-check applies only while the stored service is still the current one. If the run has
  // moved to another host, the old service no longer matters and is not asked.
  if (!s.Leave && s.WasConfigured && LocalServiceConfig::Host() == s.StoredHost &&
      (s.FromEarlierRun || AppState::ServiceEndpoint.AddressB == s.ConfiguredName)) {
    auto recheck = std::make_shared<bool>(false);
    co_yield RecheckRoutine(state, recheck);
    result = *recheck;
  }
  // Reported once, after the re-check, so the receiver gets the final result; ServiceSetupPanel
  // reads it when this routine has ended. A flow stopped earlier does not report at all.
  if (onFinished) onFinished(result);
  if (result) {
    co_yield panel->GetPagePanel().CreateRoutineB();
    co_yield panel->CloseFooterRoutine();
    co_return;
  }
  // Without a service the next page is chosen here, because ServiceSetupPanel then returns without
  // setting one.
  if (s.AppUpdateChosen) {
    PageTracker::SetPage(std::string(T::kUpdatePageName));
  } else {
    PageTracker::ShowPageC();
  }
  co_yield nullptr;
}

}  // namespace

engine::IEnumerator GuidedFlowPanel::ServiceSetupFlow(const void* firstValue, engine::Ref<engine::MonoBehaviour> host,
                                                      std::function<void(bool)> onFinished) {
  (void)firstValue;
  return SetupFlowRoutine(this, std::move(host), std::move(onFinished));
}

}  // namespace appweave::ui
