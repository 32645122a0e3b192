// The desktop's dialog program answering in the background: stand-in programs (shell scripts the
// tests write) take the place of zenity, and the frame loop runs real frames while they do.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/filebrowser/DesktopDialog.h"
#include "platform/filebrowser/FileBrowser.h"

namespace filebrowser {
namespace {

using Paths = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// One real frame: 10 ms of sleep, then the frame.
constexpr auto kFrameSleep = std::chrono::milliseconds(10);
// The stand-in dialog stays open this long before it answers.
constexpr double kDialogSeconds = 0.6;
// A frame that waited for the dialog would last kDialogSeconds; a frame of this loop lasts the
// sleep plus a few milliseconds. 150 ms lies far from both.
constexpr auto kLongestFrame = std::chrono::milliseconds(150);
// Ample time for a stand-in to answer on a loaded machine.
constexpr auto kPatience = std::chrono::seconds(20);

struct Host : engine::MonoBehaviour {};

// Waits for the answer as the pages do, then records that it came.
engine::IEnumerator AwaitAnswer(std::shared_ptr<FileDialogAnswer> answer, bool* done) {
  if (answer->IsWaiting()) co_yield answer;
  *done = true;
}

// A stand-in program whose behaviour its title chooses ("--title=X" is its second argument).
class BackgroundDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileBrowser::Reset();
    engine::PlayerLoop::Reset();
    script_ = std::string(::testing::TempDir()) + "/dialog-program-" + std::to_string(::getpid());
    std::ofstream(script_) << "#!/bin/sh\n"
                              "case \"$2\" in\n"
                              "  --title=slow) sleep " << kDialogSeconds << "; printf '/m/human.glb\\n/m/other.vrm\\n' ;;\n"
                              "  --title=cancel) exit 1 ;;\n"
                              "  --title=fail) exit 5 ;;\n"
                              "  --title=killed) kill -9 $$ ;;\n"
                              "  --title=long) printf abc; sleep 0.2; head -c 300000 /dev/zero | tr '\\000' a; printf '\\n/m/never.glb\\n' ;;\n"
                              "  --title=open) sleep 30 ;;\n"
                              "  *) for a in \"$@\"; do printf '%s\\n' \"$a\"; done ;;\n"
                              "esac\n";
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
    FileBrowser::UseDesktopDialogs(script_);
  }
  void TearDown() override {
    std::filesystem::remove(script_);
    engine::PlayerLoop::Reset();
    FileBrowser::Reset();
  }

  // Polls answer, as a waiting routine does once a frame, until it is in.
  static void Await(FileDialogAnswer& answer) {
    const auto end = Clock::now() + kPatience;
    while (answer.keepWaiting() && Clock::now() < end) std::this_thread::sleep_for(kFrameSleep);
    ASSERT_FALSE(answer.IsWaiting()) << "the stand-in never answered";
  }

  std::string script_;
};

TEST_F(BackgroundDialogTest, TheFrameLoopGoesOnWhileTheDialogIsOpenAndTheAnswerArrives) {
  const auto host = engine::GameObject::Create("page")->AddComponent<Host>();
  bool done = false;
  const auto answer = FileBrowser::OpenFilePanel({"slow", "/m", {}, false});
  host->StartCoroutine(AwaitAnswer(answer, &done));
  ASSERT_TRUE(answer->IsWaiting());
  EXPECT_EQ(FileBrowser::OpenDesktopDialogs(), 1u);

  int frames = 0;
  Clock::duration longest{};
  const auto start = Clock::now();
  while (!done && Clock::now() - start < kPatience) {
    std::this_thread::sleep_for(kFrameSleep);
    const auto before = Clock::now();
    engine::PlayerLoop::RunFrame(0.01);
    longest = std::max(longest, Clock::now() - before);
    ++frames;
  }
  ASSERT_TRUE(done);
  EXPECT_LT(longest, kLongestFrame);
  // 0.6 s of dialog at 10 ms of sleep a frame: about 50 frames; a loop stopped by the dialog runs
  // one or two.
  EXPECT_GE(frames, 20);
  // A single-selection dialog keeps the first of the program's lines.
  EXPECT_EQ(answer->Paths(), Paths{"/m/human.glb"});
  EXPECT_EQ(answer->Failure(), "");
  EXPECT_EQ(FileBrowser::OpenDesktopDialogs(), 0u);
}

TEST_F(BackgroundDialogTest, TheProgramsEndingsBecomeAnswers) {
  const std::string program = "\"" + script_ + "\"";
  struct Case {
    const char* title;
    Paths paths;
    std::string failure;
    std::size_t errors;  // error lines logged
  };
  const Case cases[] = {
      {"cancel", {}, "", 0},
      {"fail", {}, "The file dialog failed: " + program + " ended with exit code 5.", 1},
      {"killed", {}, "The file dialog failed: " + program + " was ended by signal 9.", 1},
      // The first line is cut at the answer limit and the rest is dropped; the program is read
      // to its end (it writes more than a pipe holds, so an unread one would never end). Its
      // first three bytes come alone, so the read that reaches the limit is cut inside.
      {"long", {"abc" + std::string(DesktopDialog::kMaxAnswerBytes - 3, 'a')}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    engine::LogCapture log;
    const auto answer = FileBrowser::OpenFilePanel({c.title, "/m", {}, true});
    Await(*answer);
    EXPECT_EQ(answer->Paths(), c.paths);
    EXPECT_EQ(answer->Failure(), c.failure);
    EXPECT_EQ(log.Count(engine::LogType::Error), c.errors);
  }
}

TEST_F(BackgroundDialogTest, TheArgumentsArriveUnchangedAndAQueuedAnswerComesFirst) {
  const std::string title = "$(touch /tmp/never); `x` \"y\"";
  const auto answered = FileBrowser::OpenFolderPanel({title, "/w", {}, true});
  Await(*answered);
  // (The separator argument is "--separator=" and a line break, so it comes back as one line.)
  EXPECT_EQ(answered->Paths(),
            (Paths{"--file-selection", "--title=" + title, "--directory", "--multiple", "--separator=", "--filename=/w/"}));
  ASSERT_TRUE(FileBrowser::QueueAnswer({"/queued"}));
  const auto queued = FileBrowser::OpenFolderPanel({"slow", "/w"});
  EXPECT_FALSE(queued->IsWaiting());
  EXPECT_EQ(queued->Paths(), Paths{"/queued"});
}

TEST_F(BackgroundDialogTest, AProgramThatCannotStartIsSaidInTheAnswer) {
  struct Case {
    const char* program;
    const char* failure;
  };
  const Case cases[] = {
      {"/nonexistent/dialog-program",
       "No file dialog can open: the dialog program \"/nonexistent/dialog-program\" cannot be started (No such file "
       "or directory). Install dialog-program to choose files."},
      {"no-such-dialog-program",
       "No file dialog can open: the dialog program \"no-such-dialog-program\" cannot be started (No such file or "
       "directory). Install no-such-dialog-program to choose files."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    FileBrowser::UseDesktopDialogs(c.program);
    engine::LogCapture log;
    const auto answer = FileBrowser::SaveFilePanel({"x", "/w"});
    EXPECT_FALSE(answer->IsWaiting());
    EXPECT_TRUE(answer->Paths().empty());
    EXPECT_EQ(answer->Failure(), c.failure);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_EQ(FileBrowser::OpenDesktopDialogs(), 0u);
  }
}

TEST_F(BackgroundDialogTest, OneDialogAtATimeAndADroppedOneIsClosed) {
  auto open = FileBrowser::OpenFilePanel({"open", "/m"});
  ASSERT_TRUE(open->IsWaiting());
  EXPECT_TRUE(open->keepWaiting());
  const auto second = FileBrowser::OpenFilePanel({"slow", "/m"});
  EXPECT_FALSE(second->IsWaiting());
  EXPECT_EQ(second->Failure(), "A file dialog is open already: choose there first.");
  EXPECT_EQ(FileBrowser::OpenDesktopDialogs(), 1u);
  // Nobody waits for the first any more (its page went away): its program, which would sleep
  // 30 s, ends with it.
  const auto before = Clock::now();
  open.reset();
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(5));
  EXPECT_EQ(FileBrowser::OpenDesktopDialogs(), 0u);
  const auto third = FileBrowser::OpenFilePanel({"cancel", "/m"});
  EXPECT_TRUE(third->IsWaiting());
  Await(*third);
  EXPECT_EQ(third->Failure(), "");
}

}  // namespace
}  // namespace filebrowser
