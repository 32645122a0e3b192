/*
 * Wires a popup in a page's header to log access, uploads, runtime switches and file clean-up, and
 * keeps its statistics text current. Setup binds the handlers, starts the statistics routine and
 * hides the root; later work starts from clicks, which act at once or start a coroutine. A
 * clean-up passes from StartCleanup to CleanupRoutine, which gathers the entries, and on to
 * ConfirmDeleteRoutine, which asks and deletes. Busy ties these three together: the first sets it
 * and the routine that ends the clean-up clears it. The workspace, the flag and the slider values
 * live in AppState, not in the panel.
 */
#include "app/ui/pages/DiagnosticsPanel.h"

#include <filesystem>
#include <cstdio>
#include <initializer_list>
#include <memory>

#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/core/StoragePathRules.h"
#include "app/foundation/TextUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/tracking/RuntimeStats.h"
#include "app/ui/framework/MessageQueue.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/seams/DialogPanel.h"
#include "app/ui/pages/PageTexts.h"
#include "app/web/WebApiClient.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/web/UrlEscape.h"

namespace appweave::ui {

namespace texts = PageTexts;

namespace {

// 1024 * 1024: 1572864 bytes divided by it give 1.5.
constexpr double kBytesPerMiB = 1048576.0;

// pattern with each "{}" replaced by the next of values.
std::string Fill(std::string_view pattern, std::initializer_list<std::string> values) {
  std::string text;
  auto value = values.begin();
  // Inserted values are not searched again, so a file path that itself contains "{}" comes through
  // intact. "{} of {}" with "3" and "8" gives "3 of 8"; with "3" alone the second slot stays in
  // the text as "{}", and values beyond the last slot are dropped.
  for (std::size_t at = 0;;) {
    const std::size_t slot = pattern.find("{}", at);
    if (slot == std::string_view::npos || value == values.end()) {
      text += pattern.substr(at);
      return text;
    }
    text += pattern.substr(at, slot - at);
    text += *value++;
    at = slot + 2;
  }
}

// The precision is passed through "%.*f", so 2.34 with one decimal gives "2.3". snprintf cuts a
// longer result to the buffer, which limits the text to 63 characters.
std::string Decimals(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// dynamic_cast gives null both for a null element and for one that is not a TextElement, so
// callers can pass the result of a lookup unchecked.
void SetText(engine::VisualElement* element, const std::string& text) {
  if (auto* label = dynamic_cast<engine::TextElement*>(element)) label->SetText(text);
}

// Binds action to the element of name under root, when there is one.
void Bind(engine::VisualElement& root, std::string_view name, std::function<void()> action) {
  if (engine::VisualElement* element = root.Q(name)) UiPanelBase::OnClick(*element, std::move(action));
}

}  // namespace

// Searches the header anew on each call instead of caching the element, so callers have to test
// for null every time.
engine::VisualElement* DiagnosticsPanel::GetRoot() {
  const auto page = GetComponent<UiPagePanel>();
  if (!page) return nullptr;
  return page->GetPageHeader().Q(texts::kDiagRoot);
}

void DiagnosticsPanel::ShowAtMouse() {
  if (engine::VisualElement* root = GetRoot()) UiPanelBase::PlacePopupAtMouse(*this, *root);
}

// Without a root it returns before anything is bound or started, so the page header has to be
// there when Start runs.
void DiagnosticsPanel::Setup() {
  Busy = false;
  engine::VisualElement* root = GetRoot();
  if (root == nullptr) return;
  // The elements may outlive the panel: their handlers reach it only while it is alive.
  const std::weak_ptr<DiagnosticsPanel> weak = std::static_pointer_cast<DiagnosticsPanel>(shared_from_this());
  // lock also gives the handler a shared reference for the length of the call, so the panel cannot
  // be destroyed in the middle of its own action.
  const auto guarded = [weak](void (DiagnosticsPanel::*action)()) {
    return [weak, action] {
      if (const auto panel = weak.lock()) (panel.get()->*action)();
    };
  };
  Bind(*root, texts::kDiagRevealLogButton, guarded(&DiagnosticsPanel::RevealLogFile));
  Bind(*root, texts::kDiagOpenLogButton, guarded(&DiagnosticsPanel::OpenLogFile));
  Bind(*root, texts::kDiagUploadLogsButton, guarded(&DiagnosticsPanel::UploadLogs));
  Bind(*root, texts::kDiagUploadDiagnosticsButton, guarded(&DiagnosticsPanel::StartDiagnosticsUpload));
  for (std::size_t i = 0; i < texts::kDiagFrameRateButtons.size(); ++i) {
    // Buttons and rates are paired by index, so kDiagFrameRates needs an entry for each button.
    // The rate is copied into the handler because i is gone by the time a click arrives.
    const int fps = texts::kDiagFrameRates[i];
    Bind(*root, texts::kDiagFrameRateButtons[i], [fps] { engine::Application::SetTargetFrameRate(fps); });
  }
  Bind(*root, texts::kDiagFlagButton, [] { AppState::DiagnosticFlag = !AppState::DiagnosticFlag; });
  if (engine::VisualElement* flag = root->Q(texts::kDiagFlagButton)) {
    // Held weakly for the same reason as the panel. The temporary from lock lives until SetText
    // returns, and a button that is gone yields null, which SetText ignores.
    const std::weak_ptr<engine::VisualElement> button = flag->weak_from_this();
    // The label follows the watched flag and not the click, so the click handler above has nothing
    // to do but flip the flag.
    StartCoroutine(ValueWatch::Observe<bool>([] { return AppState::DiagnosticFlag; }, [button](const bool& on) {
      SetText(button.lock().get(),
              std::string(texts::kDiagFlagPrefix) + std::string(on ? texts::kDiagFlagOn : texts::kDiagFlagOff));
    }));
  }
  Bind(*root, texts::kDiagCleanExports, guarded(&DiagnosticsPanel::CleanExports));
  Bind(*root, texts::kDiagCleanTakes, guarded(&DiagnosticsPanel::CleanTakes));
  if (const auto page = GetComponent<UiPagePanel>()) {
    const auto bindSlider = [&](std::string_view name, std::string_view label, float* value) {
      engine::VisualElement* row = root->Q(name);
      if (row == nullptr) return;
      UiPanelBase::SliderFieldBinding binding;
      binding.LabelText = std::string(label);
      // The handler keeps this pointer after Setup has returned, so value must point to something
      // that lasts, as the AppState parameters below do; the address of a local would dangle.
      binding.OnChange = [value](float v) { *value = v; };
      binding.Value = *value;
      page->BindSliderField(*row, binding);
    };
    bindSlider(texts::kDiagSliderA, texts::kDiagSliderALabel, &AppState::RenderParamA);
    bindSlider(texts::kDiagSliderB, texts::kDiagSliderBLabel, &AppState::RenderParamB);
  }
  StartCoroutine(StatsRoutine(this));
  UiPanelBase::Hide(*root);
}

// The log's folder and the log itself as file addresses, escaped: a '#', '%' or space in the
// path must not cut the address short or name another file.
void DiagnosticsPanel::RevealLogFile() {
  const std::filesystem::path log = engine::Application::consoleLogPath();
  engine::Application::OpenURL(engine::FileUrl(log.parent_path().string()));
}

void DiagnosticsPanel::OpenLogFile() {
  engine::Application::OpenURL(engine::FileUrl(engine::Application::consoleLogPath()));
}

void DiagnosticsPanel::UploadLogs() {
  const auto client = engine::Object::FindObjectOfType<WebApiClient>();
  if (!client) {
    engine::Debug::Log(texts::kDiagNoWebClient);
    return;
  }
  StartCoroutine(UploadLogsRoutine(client));
}

engine::IEnumerator DiagnosticsPanel::UploadLogsRoutine(engine::Ref<WebApiClient> client) {
  // Both logs are uploaded in turn; an upload without a record is reported and the next goes on.
  for (const std::string& path :
       {engine::Application::consoleLogPath(), engine::Application::previousConsoleLogPath()}) {
    // Tested again before each upload, because the client may have gone away while the previous
    // upload was awaited.
    if (!client) co_return;
    // Kept in a local because its value is read after the wait is over.
    const auto upload = client->UploadFileAndWait(path);
    co_yield upload;
    if (const WebApiClient::JobPtr& job = upload->Value()) {
      engine::Debug::Log(job->Status + std::string(texts::kDiagLogUploaded));
    } else {
      engine::Debug::Log(Fill(texts::kDiagLogUploadFailed, {path}));
    }
  }
}

void DiagnosticsPanel::StartDiagnosticsUpload() {
  const auto client = engine::Object::FindObjectOfType<WebApiClient>();
  // Unlike UploadLogs, a click without a client ends here with no log line, and so does one
  // without an archive factory.
  if (!client || !ArchiveRoutine) return;
  WebApiClient::UploadDiagnostics(client, *this, ArchiveRoutine);
}

// The argument selects the kind of file: true for takes, false for exports.
void DiagnosticsPanel::CleanTakes() { StartCleanup(true); }
void DiagnosticsPanel::CleanExports() { StartCleanup(false); }

void DiagnosticsPanel::StartCleanup(bool takes) {
  if (Busy) return;
  // Set before the routine starts, because the first step of a coroutine runs inside
  // StartCoroutine. The early exit for pending exports clears Busy in that step; setting it
  // afterwards would leave the panel locked.
  Busy = true;
  StartCoroutine(CleanupRoutine(this, takes));
}

engine::IEnumerator DiagnosticsPanel::CleanupRoutine(DiagnosticsPanel* panel, bool takes) {
  const std::shared_ptr<Workspace> workspace = AppState::CurrentWorkspace;
  if (!takes) {
    const auto tracker = engine::Object::FindObjectOfType<PageTracker>();
    // Exports are not cleaned while the tracker counts pending waits. Takes skip this test. Like
    // every early exit here, this one must clear Busy itself.
    if (tracker && tracker->PendingWaits > 0) {
      MessageQueue::Post(texts::kDiagExportsBusy, MessageKind::Warning);
      panel->Busy = false;
      co_return;
    }
  }
  CleanupRequest request;
  // The entries are gathered before the dialog opens and are not listed again after the answer, so
  // what gets deleted is the list the user was asked about. Without a workspace the list stays
  // empty, and ConfirmDeleteRoutine turns that into its "nothing to delete" message.
  if (takes) {
    request = {std::string(texts::kDiagTakesSubject), std::string(texts::kDiagTakesTitle),
               std::string(texts::kDiagTakesItem), workspace ? workspace->GetSubfolderA() : std::string(),
               std::string(texts::kDiagTakesDescription), workspace ? workspace->ListUnusedTakeFiles() : std::vector<StorageEntry>{}};
  } else {
    request = {std::string(texts::kDiagExportsSubject), std::string(texts::kDiagExportsTitle),
               std::string(texts::kDiagExportsItem), workspace ? workspace->GetSubfolderB() : std::string(),
               std::string(texts::kDiagExportsDescription), workspace ? workspace->ListUnusedAvatarFiles() : std::vector<StorageEntry>{}};
  }
  // From here on clearing Busy is the inner routine's duty.
  co_yield ConfirmDeleteRoutine(panel, std::move(request));
}

std::string DiagnosticsPanel::EntryList(const std::vector<StorageEntry>& entries) {
  std::string list;
  for (std::size_t i = 0; i < entries.size() && i < texts::kDiagListedEntries; ++i) {
    if (i > 0) list += texts::kDiagListSeparator;
    list += entries[i].Path;
  }
  // The test keeps the unsigned subtraction from wrapping. With a limit of 8, 11 entries give
  // eight paths and a remainder of 3. No separator is added before the remainder, so any break has
  // to come from the pattern.
  if (entries.size() > texts::kDiagListedEntries) {
    const std::size_t more = entries.size() - texts::kDiagListedEntries;
    list += Fill(texts::kDiagMoreEntries, {std::to_string(more)});
  }
  return list;
}

double DiagnosticsPanel::SizeMiB(const std::vector<StorageEntry>& entries) {
  // Summed as 64-bit integers and divided once at the end, so no rounding builds up from entry to
  // entry.
  std::int64_t bytes = 0;
  for (const StorageEntry& entry : entries) bytes += entry.Size;
  return static_cast<double>(bytes) / kBytesPerMiB;
}

MessageKind DiagnosticsPanel::OutcomeKind(std::size_t count, std::size_t failures) {
  // Tested first, so a count of 0 with 0 failures is a Success and does not fall into the
  // comparison below. For 5 entries, 2 failures give Warning and 5 give Error.
  if (failures == 0) return MessageKind::Success;
  return failures >= count ? MessageKind::Error : MessageKind::Warning;
}

engine::IEnumerator DiagnosticsPanel::ConfirmDeleteRoutine(DiagnosticsPanel* panel, CleanupRequest request) {
  const std::shared_ptr<Workspace> workspace = AppState::CurrentWorkspace;
  const auto dialog = panel->GetComponent<DialogPanel>();
  const auto page = panel->GetComponent<UiPagePanel>();
  // Comes before the dialog test, so an empty request is reported even where the dialog or the
  // page is missing.
  if (request.Entries.empty() || !workspace) {
    MessageQueue::PostDefault(request.Subject + std::string(texts::kDiagNothingToDelete));
    panel->Busy = false;
    co_return;
  }
  if (!dialog || !page) {
    panel->Busy = false;
    co_return;
  }
  const std::size_t count = request.Entries.size();
  const double size = SizeMiB(request.Entries);
  const std::string list = EntryList(request.Entries);
  // The first note is chosen only when the workspace holds neither takes nor avatars; one of
  // either kind is enough for the other note.
  const std::string note(workspace->Takes.empty() && workspace->Avatars.empty() ? texts::kDiagNoteEmptyIndex
                                                                               : texts::kDiagNoteInUse);
  auto confirm = std::make_shared<DialogButton>();
  confirm->Label = Fill(texts::kDiagConfirmPattern, {std::to_string(count), request.ItemWord});
  // The numbers are DialogButtonStyle values: 2 is Accent and 1, used for cancel, is Alternate.
  confirm->Style = 2;
  auto cancel = std::make_shared<DialogButton>();
  cancel->Label = std::string(texts::kDiagCancelLabel);
  cancel->Style = 1;
  const std::string folder = TextUtil::Wrap(request.Folder);
  const std::string body = Fill(texts::kDiagBodyPattern, {std::to_string(count), request.ItemWord, folder, request.Description,
                                                    Decimals(size, 1), list, note});
  co_yield dialog->MessageRoutine(*page, body, request.Title, confirm, cancel);
  // Pressed is read after the dialog routine has ended. A cancel click, or a newer request taking
  // the dialog over, leaves it false, and then nothing is deleted.
  if (confirm->Pressed) {
    std::vector<std::string> paths;
    paths.reserve(count);
    for (const StorageEntry& entry : request.Entries) paths.push_back(entry.Path);
    // DeletePaths returns the failures, and the rest count as deleted: 10 paths with 3 failures
    // give 7 deleted and a Warning. The size appears only in the message without failures, where
    // the sum over the whole request is also the size deleted.
    const std::size_t failures = StoragePaths::DeletePaths(*workspace, paths).size();
    const std::size_t deleted = count - failures;
    const std::string message =
        failures > 0
            ? Fill(texts::kDiagFailedPattern, {request.Subject, std::to_string(deleted), std::to_string(failures)})
            : Fill(texts::kDiagDeletedPattern,
                   {request.Subject, std::to_string(deleted), request.ItemWord, Decimals(size, 1)});
    // The log gets a line for each requested entry, where the dialog's list was cut at its limit.
    std::string log = message;
    for (const StorageEntry& entry : request.Entries) {
      log += Fill(texts::kDiagEntryLinePattern, {std::to_string(entry.Size), entry.Path});
    }
    engine::Debug::Log(log);
    MessageQueue::Post(message, OutcomeKind(count, failures));
  }
  panel->Busy = false;
}

std::string DiagnosticsPanel::StatisticsText(const std::map<std::string, std::int64_t>& counters,
                                             const std::map<std::string, float>& values,
                                             std::map<std::string, std::int64_t>& previous) {
  std::string text;
  const auto add = [&text](const std::string& line) {
    if (!text.empty()) text += texts::kDiagStatsSeparator;
    text += line;
  };
  for (const auto& [name, total] : counters) {
    // operator[] creates a missing entry as 0, so a counter's first growth equals its total.
    // Totals of 40 and then 55 show growths of 40 and 15.
    const std::int64_t growth = total - previous[name];
    previous[name] = total;
    add(Fill(texts::kDiagCounterPattern, {name, std::to_string(total), std::to_string(growth)}));
  }
  for (const auto& [name, value] : values) add(Fill(texts::kDiagValuePattern, {name, Decimals(value, 2)}));
  return text;
}

engine::IEnumerator DiagnosticsPanel::StatsRoutine(DiagnosticsPanel* panel) {
  // The root is looked up again after every wait: the routine keeps no element across frames.
  const auto shownRoot = [panel]() -> engine::VisualElement* {
    engine::VisualElement* root = panel->GetRoot();
    return root != nullptr && UiPanelBase::IsShown(*root) ? root : nullptr;
  };
  // The outer loop checks once per frame while the panel is hidden; the inner one refreshes once
  // per second while it shows. Closing the panel ends the inner loop at its next check and brings
  // control back here.
  for (;;) {
    engine::VisualElement* root = shownRoot();
    if (root == nullptr) {
      co_yield nullptr;
      continue;
    }
    // Written on entering the shown state and not at each refresh, unlike the statistics below.
    SetText(root->Q(texts::kDiagInfoLabel),
            Fill(texts::kDiagInfoPattern, {GraphicsDeviceName}));
    for (; root != nullptr; root = shownRoot()) {
      // previousTotals_ outlives a closing of the panel, so the first growth after reopening
      // covers the whole time since the last refresh.
      const std::string stats =
          StatisticsText(RuntimeStats::CounterSnapshot(), RuntimeStats::FloatSnapshot(), panel->previousTotals_);
      SetText(root->Q(texts::kDiagStatsLabel), TextUtil::FormatIntText(stats, texts::kDiagStatsSizePercent));
      co_yield engine::WaitForSeconds{1.0f};
    }
  }
}

}  // namespace appweave::ui
