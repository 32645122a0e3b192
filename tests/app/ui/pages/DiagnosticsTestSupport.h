#pragma once
// The diagnostics panel's tests: a page with an empty workspace (its take folder made) as the
// current one, messages recorded, and unused take folders made on request.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/core/AppState.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "tests/app/ui/pages/PagesTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"
#include "tests/platform/engine/base/TempFolder.h"

namespace appweave::ui::test_support {

class DiagnosticsWorkspaceTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    workspace_ = std::make_shared<Workspace>();
    workspace_->Root = folder_.path() + "/ws";
    std::filesystem::create_directories(workspace_->GetSubfolderA());
    AppState::CurrentWorkspace = workspace_;
  }
  void TearDown() override {
    AppState::CurrentWorkspace.reset();
    PageTest::TearDown();
  }
  // A take folder of the workspace that no take uses, holding one file of size bytes.
  std::string UnusedTakeFolder(const std::string& name, std::size_t bytes) {
    const std::string path = workspace_->GetSubfolderA() + "/" + name;
    std::filesystem::create_directories(path);
    std::ofstream(path + "/data.bin", std::ios::binary) << std::string(bytes, 'x');
    return path;
  }

  std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
  appweave::test_support::ScopedSeam<IMessageQueue> messageSeam{messages};
  engine::test_support::TempFolder folder_;
  std::shared_ptr<Workspace> workspace_;
};

}  // namespace appweave::ui::test_support
