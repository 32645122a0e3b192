// The export front end with a stand-in exporter: names and paths, the log file, the message and the
// outcome event, cancels, and take names that try to leave the chosen folder.
#include "app/ui/pages/ExportFlow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/avatar/BackdropCapture.h"
#include "app/core/TakeRecord.h"
#include "app/ui/framework/seams/ExportFlow.h"
#include "app/ui/pages/PageServicesInstall.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/filebrowser/FileBrowser.h"
#include "tests/app/ui/pages/PagesTestSupport.h"
#include "tests/platform/engine/base/TempFolder.h"

namespace appweave::ui {
namespace {

namespace fs = std::filesystem;
namespace texts = PageTexts;

constexpr std::string_view kFrameWithProgress = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodyGroup" style="height: 400px"/>
    <VisualElement name="BodyGroupSlot">
      <VisualElement name="page-progress" style="display: none"><ProgressBar low-value="0" high-value="100" title=""/></VisualElement>
    </VisualElement>
  </VisualElement>
  <VisualElement name="FrameExtra"/>
</Document>)";

std::shared_ptr<TakeRecord> Take(const std::string& name) {
  auto take = std::make_shared<TakeRecord>();
  take->Name = name;
  return take;
}

class ExportFlowTest : public test_support::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    filebrowser::FileBrowser::Reset();
    MakePage(texts::kDialogDocument, kFrameWithProgress);
    page->backdrop = object_->AddComponent<BackdropCapture>();
    page->StartPageFlow();
    options.Format = 1;
  }
  void TearDown() override {
    filebrowser::FileBrowser::Reset();
    PageTest::TearDown();
  }
  // A flow whose exporter writes each file and a log line, and fails the takes in failing (by
  // call, counted from 0).
  std::shared_ptr<ExportFlow> Flow(std::set<int> failing = {}) {
    return std::make_shared<ExportFlow>(
        *page, [this, failing](std::shared_ptr<TakeRecord> take, engine::Ref<PlatformVariantSet>, std::string path,
                               SettingsDataSubsection, std::shared_ptr<std::string> log,
                               std::function<void(const std::optional<std::string>&)> done) {
          return Export(std::move(take), std::move(path), std::move(log), std::move(done), failing.count(calls++) > 0);
        });
  }
  static engine::IEnumerator Export(std::shared_ptr<TakeRecord> take, std::string path, std::shared_ptr<std::string> log,
                                    std::function<void(const std::optional<std::string>&)> done, bool fail) {
    co_yield nullptr;
    *log += take->Name + " -> " + path + "\n";
    if (fail) {
      done(std::string("disk full"));
      co_return;
    }
    std::ofstream(path) << "exported";
    done(std::nullopt);
  }
  // Runs the flow over takes until it has ended.
  void Run(const std::shared_ptr<ExportFlow>& flow, std::vector<std::shared_ptr<TakeRecord>> takes) {
    const engine::Coroutine run = page->StartCoroutine(ExportFlow::ExportRoutine(flow, std::move(takes), {}, options));
    for (int i = 0; i < 600 && !run.IsFinished(); ++i) Frame();
    ASSERT_TRUE(run.IsFinished());
  }
  // The outcome event as "success reason successes failures".
  std::string Outcome() const {
    for (auto it = scope.Telemetry->Events.rbegin(); it != scope.Telemetry->Events.rend(); ++it) {
      if (it->Category != 21 || it->Kind != 7) continue;
      const auto& p = it->Properties;
      const auto* reason = std::get_if<std::string>(&p[2].second);
      return std::string(std::get<bool>(p[1].second) ? "true" : "false") + " " + (reason ? *reason : "-") + " " +
             std::to_string(std::get<std::int32_t>(p[3].second)) + " " + std::to_string(std::get<std::int32_t>(p[4].second));
    }
    return "none";
  }

  test_support::AppStateScope scope;
  std::shared_ptr<test_support::RecordingMessages> messages = std::make_shared<test_support::RecordingMessages>();
  appweave::test_support::ScopedSeam<IMessageQueue> messageSeam{messages};
  engine::test_support::TempFolder folder_;
  SettingsDataSubsection options;
  int calls = 0;
};

TEST(ExportNamesTest, NamesAlikeButForCaseGetDistinctPaths) {
  ExportFlow::UsedPaths used;
  EXPECT_EQ(ExportFlow::MakeUniquePath("Walk", "/nonexistent/o", "fbx", used), "/nonexistent/o/Walk.fbx");
  EXPECT_EQ(ExportFlow::MakeUniquePath("walk", "/nonexistent/o", "fbx", used), "/nonexistent/o/walk (0).fbx");
  EXPECT_EQ(ExportFlow::MakeUniquePath("WALK", "/nonexistent/o", "fbx", used), "/nonexistent/o/WALK (1).fbx");
}

TEST(ExportNamesTest, TheExtensionEndsThePathExactlyOnce) {
  EXPECT_EQ(ExportFlow::EnsureExtension("/o/a.FBX.fbx", "fbx"), "/o/a.fbx");
  EXPECT_EQ(ExportFlow::EnsureExtension("/o/a", "fbx"), "/o/a.fbx");
  EXPECT_EQ(ExportFlow::EnsureExtension("/o/a.bvh", "fbx"), "/o/a.bvh.fbx");
  EXPECT_EQ(ExportFlow::EnsureExtension("", "fbx"), "");
  EXPECT_EQ(ExportFlow::EnsureExtension("/o/a", ""), "/o/a");
}

TEST_F(ExportFlowTest, ThreeTakesNamedAlikeWithTheSecondFailingGetDistinctPathsALogAndAWarning) {
  std::ofstream(folder_.path() + "/Walk_target1.fbx") << "older";
  filebrowser::FileBrowser::QueueAnswer({folder_.path()});
  Run(Flow({1}), {Take("Walk"), Take("walk"), Take("Walk")});
  const std::string base = folder_.path() + "/";
  // The existing file moves the first take to the counter 0; the second's name is free (the file
  // system tells case apart) but fails; the third counts on past the first's.
  EXPECT_EQ(fs::file_size(base + "Walk_target1.fbx"), 5u);  // the older file stays
  EXPECT_TRUE(fs::exists(base + "Walk_target1 (0).fbx"));
  EXPECT_FALSE(fs::exists(base + "walk_target1.fbx"));
  EXPECT_TRUE(fs::exists(base + "Walk_target1 (1).fbx"));
  std::ifstream logFile(base + std::string(texts::kExportLogFileName));
  const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log, "Walk -> " + base + "Walk_target1 (0).fbx\n" + "walk -> " + base + "walk_target1.fbx\n" +
                     "Walk -> " + base + "Walk_target1 (1).fbx\n");
  ASSERT_EQ(messages->Messages.size(), 1u);
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Warning);
  EXPECT_EQ(Outcome(), "false partial 2 1");
  EXPECT_EQ(ExportFlow::LastFolder().Get(), folder_.path());
  ASSERT_EQ(filebrowser::FileBrowser::Requests().size(), 1u);
  EXPECT_EQ(filebrowser::FileBrowser::Requests()[0].Kind, filebrowser::FileDialogKind::OpenFolder);
}

TEST_F(ExportFlowTest, TakeNamesNeverLeaveTheChosenFolder) {
  filebrowser::FileBrowser::QueueAnswer({folder_.path()});
  Run(Flow(), {Take("../x"), Take("a/../../b"), Take("..")});
  EXPECT_EQ(Outcome(), "true - 3 0");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    ++files;
    EXPECT_EQ(entry.path().parent_path(), fs::path(folder_.path()));
  }
  EXPECT_EQ(files, 4);  // three exports and the log
  EXPECT_FALSE(fs::exists(fs::path(folder_.path()).parent_path() / "x_target1.fbx"));
  // The save dialog proposes the safe name.
  filebrowser::FileBrowser::QueueAnswer({});
  Run(Flow(), {Take("../x")});
  const std::string proposed = filebrowser::FileBrowser::Requests().back().DefaultName;
  EXPECT_EQ(proposed.find('/'), std::string::npos) << proposed;
  EXPECT_EQ(proposed.substr(proposed.size() - 12), "_target1.fbx") << proposed;
}

TEST_F(ExportFlowTest, OneTakeTakesTheSavePathWithOneExtensionAndACancelWritesNothing) {
  ExportFlow::LastFolder().Set(folder_.path());
  filebrowser::FileBrowser::QueueAnswer({folder_.path() + "/mine.FBX.fbx"});
  Run(Flow(), {Take("Run")});
  EXPECT_TRUE(fs::exists(folder_.path() + "/mine.fbx"));
  ASSERT_EQ(messages->Messages.size(), 1u);
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Success);
  EXPECT_EQ(Outcome(), "true - 1 0");
  EXPECT_EQ(filebrowser::FileBrowser::Requests()[0].StartFolder, folder_.path());
  EXPECT_EQ(filebrowser::FileBrowser::Requests()[0].DefaultName, "Run_target1.fbx");

  fs::remove(folder_.path() + "/" + std::string(texts::kExportLogFileName));
  filebrowser::FileBrowser::QueueAnswer({});
  Run(Flow(), {Take("Run")});
  EXPECT_EQ(Outcome(), "false cancelled 0 0");
  EXPECT_FALSE(fs::exists(folder_.path() + "/" + std::string(texts::kExportLogFileName)));
  EXPECT_EQ(messages->Messages.size(), 1u);

  // No takes: the outcome at once, no dialog.
  const std::size_t asked = filebrowser::FileBrowser::Requests().size();
  Run(Flow(), {});
  EXPECT_EQ(Outcome(), "true - 0 0");
  EXPECT_EQ(filebrowser::FileBrowser::Requests().size(), asked);
}

TEST_F(ExportFlowTest, TheFrameworksExportSeamRunsThisFlowOnceThePageServicesAreInstalled) {
  ExportFlowSeam::Install(nullptr);
  InstallPageServices();
  ASSERT_TRUE(ExportFlowSeam::IsInstalled());
  // A cancelled save dialog: the flow's own outcome event, nothing written.
  ExportFlow::LastFolder().Set(folder_.path());
  filebrowser::FileBrowser::QueueAnswer({});
  const engine::Coroutine run = page->StartCoroutine(ExportFlowSeam::Get().ExportRoutine(*page, {Take("Run")}, {}, options));
  for (int i = 0; i < 600 && !run.IsFinished(); ++i) Frame();
  ASSERT_TRUE(run.IsFinished());
  EXPECT_EQ(Outcome(), "false cancelled 0 0");
  EXPECT_EQ(filebrowser::FileBrowser::Requests()[0].DefaultName, "Run_target1.fbx");
  ExportFlowSeam::Install(nullptr);
}

// The desktop's save dialog in place of a queued answer: a stand-in program answers once the test
// opens its gate; the export waits frame by frame and goes on with the path it gives. A program
// that fails is said in the message area and the export counts as cancelled.
TEST_F(ExportFlowTest, TheDesktopSaveDialogAnswersInALaterFrameAndAFailedOneIsSaid) {
  const std::string base = folder_.path() + "/dialog-" + std::to_string(::getpid());
  const std::string gate = base + ".gate";
  const std::string program = base + ".sh";
  std::ofstream(program) << "#!/bin/sh\n[ \"$2\" = \"--title=" << texts::kExportDialogTitle
                         << "\" ] || exit 3\nwhile [ ! -e '" << gate << "' ]; do sleep 0.01; done\n"
                         << "[ -s '" << gate << "' ] && exit 4\nprintf '%s\\n' '" << folder_.path() << "/late'\n";
  fs::permissions(program, fs::perms::owner_all);
  filebrowser::FileBrowser::UseDesktopDialogs(program);

  const engine::Coroutine run = page->StartCoroutine(ExportFlow::ExportRoutine(Flow(), {Take("Run")}, {}, options));
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FALSE(run.IsFinished());
  EXPECT_EQ(Outcome(), "none");
  std::ofstream(gate).close();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!run.IsFinished() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Frame();
  }
  ASSERT_TRUE(run.IsFinished());
  // The answer gets the format's extension, as a queued one does.
  EXPECT_TRUE(fs::exists(folder_.path() + "/late.fbx"));
  EXPECT_EQ(Outcome(), "true - 1 0");

  // A gate with something in it makes the program fail with exit code 4.
  std::ofstream(gate) << "fail";
  messages->Messages.clear();
  const engine::Coroutine failed = page->StartCoroutine(ExportFlow::ExportRoutine(Flow(), {Take("Run")}, {}, options));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!failed.IsFinished() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Frame();
  }
  ASSERT_TRUE(failed.IsFinished());
  ASSERT_EQ(messages->Messages.size(), 1u);
  EXPECT_EQ(messages->Messages[0].Text, "The file dialog failed: \"" + program + "\" ended with exit code 4.");
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Error);
  EXPECT_EQ(Outcome(), "false cancelled 0 0");
}

}  // namespace
}  // namespace appweave::ui
