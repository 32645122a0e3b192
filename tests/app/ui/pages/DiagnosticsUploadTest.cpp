// The diagnostics panel's uploads against the fake web account: a log whose upload yields no
// record gives one failure line, and the previous run's log is still uploaded; the diagnostics
// button uploads the archive its routine makes, and a routine that makes none uploads nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/ui/pages/DiagnosticsPanel.h"
#include "app/web/WebProtocol.h"
#include "platform/engine/base/Application.h"
#include "tests/app/ui/pages/StartPageTestSupport.h"

namespace appweave::ui {
namespace {

class DiagnosticsUploadTest : public test_support::StartPageTest {
 protected:
  int AddressPart() const override { return 73; }
};

TEST_F(DiagnosticsUploadTest, MissingLogGivesOneFailureLineAndThePreviousLogIsUploaded) {
  const std::string current = engine::Application::consoleLogPath();
  const std::string previous = engine::Application::previousConsoleLogPath();
  std::filesystem::create_directories(std::filesystem::path(previous).parent_path());
  std::filesystem::remove(current);  // the current log cannot be read: its upload gives no record
  std::ofstream(previous) << "previous run\n";
  client = engine::GameObject::Create("WebApiClient")->AddComponent<WebApiClient>();
  const auto session = fake->IssueSession(test_support::kStartEmail);
  client->SetSession(SessionTokens{session["access_token"], session["refresh_token"]});
  const auto panel = engine::GameObject::Create("Diagnostics")->AddComponent<DiagnosticsPanel>();
  std::vector<std::string> lines;
  const int handler = engine::Application::AddLogMessageReceived(
      [&lines](const std::string& message, const std::string&, engine::LogType) {
        if (message.starts_with("Diagnostics:") || message.ends_with("(log upload)")) lines.push_back(message);
      });
  panel->UploadLogs();
  const bool done = RunUntil([&] { return lines.size() >= 2; });
  engine::Application::RemoveLogMessageReceived(handler);
  ASSERT_TRUE(done) << lines.size();
  EXPECT_EQ(lines[0], "Diagnostics: the upload of " + current + " failed.");
  EXPECT_EQ(lines[1], "done (log upload)");  // the fake reports a finished job as "done"
  const auto uploads = fake->Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].FileName, std::filesystem::path(previous).filename().string());
  EXPECT_EQ(uploads[0].Content, "previous run\n");
}

TEST_F(DiagnosticsUploadTest, TheDiagnosticsButtonUploadsTheArchiveItsRoutineMakes) {
  client = engine::GameObject::Create("WebApiClient")->AddComponent<WebApiClient>();
  const auto session = fake->IssueSession(test_support::kStartEmail);
  client->SetSession(SessionTokens{session["access_token"], session["refresh_token"]});
  const auto panel = engine::GameObject::Create("Diagnostics")->AddComponent<DiagnosticsPanel>();
  const std::filesystem::path archive = std::filesystem::temp_directory_path() / "diagnostics-upload-test.zip";
  std::ofstream(archive, std::ios::binary) << "PK archive";
  // A row a case: whether the routine hands back an archive (no: the archive failed), the
  // uploads the fake account then holds and the message the upload ends with.
  struct Case {
    bool madeArchive;
    std::size_t uploads;
    std::string_view message;
    MessageKind kind;
  };
  const Case cases[] = {
      {false, 0, web_protocol::text::kDiagnosticsFailed, MessageKind::Error},
      {true, 1, web_protocol::text::kDiagnosticsUploaded, MessageKind::Success},
  };
  for (const Case& c : cases) {
    int routines = 0;
    panel->ArchiveRoutine = [&routines, made = c.madeArchive,
                             archive](std::shared_ptr<ServiceHost::UploadResult> result) -> engine::IEnumerator {
      ++routines;
      co_yield nullptr;
      result->SetResult(made ? std::optional<std::string>(archive.string()) : std::nullopt);
    };
    messages->Messages.clear();
    panel->StartDiagnosticsUpload();
    ASSERT_TRUE(RunUntil([&] { return !messages->Messages.empty(); }));
    EXPECT_EQ(routines, 1);
    ASSERT_EQ(messages->Messages.size(), 1u);
    EXPECT_EQ(messages->Messages[0].Text, c.message);
    EXPECT_EQ(messages->Messages[0].Kind, c.kind);
    EXPECT_EQ(fake->Uploads().size(), c.uploads);
  }
  EXPECT_EQ(fake->Uploads()[0].FileName, "diagnostics-upload-test.zip");
  EXPECT_EQ(fake->Uploads()[0].Content, "PK archive");
  std::filesystem::remove(archive);
}

}  // namespace
}  // namespace appweave::ui
