// Stand-ins for the support page's notice popup and the remote notice check until their
// libraries install their own: they record what the page asks of them. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/framework/seams/RemoteNoticeCheck.h"
#include "app/ui/framework/seams/SupportSections.h"

namespace appweave::ui {

class FakeSupportSections final : public ISupportSections {
 public:
  struct Popup {
    engine::VisualElement* Button = nullptr;
    int Kind = 0;
    std::string Heading, First, Second;
  };
  void ShowLinkPopup(engine::VisualElement& button, int kind, const std::string& heading, const std::string& first,
                     const std::string& second) override {
    Popups.push_back({&button, kind, heading, first, second});
  }
  std::vector<Popup> Popups;
};

// Answers every check with Answer (none: no notice) and counts the requests.
class FakeRemoteNoticeCheck final : public IRemoteNoticeCheck {
 public:
  std::shared_ptr<AsyncResult<std::optional<RemoteNotice>>> Start() override {
    ++Requests;
    return AsyncResult<std::optional<RemoteNotice>>::Completed(Answer);
  }
  std::optional<RemoteNotice> Answer;
  int Requests = 0;
};

}  // namespace appweave::ui
