/*
 * Runs a presenter frame by frame with chosen frame lengths and reads back its overlay opacity,
 * its pulse phase and whether it is shown. The tests cover the wait before the cover fades, the
 * cap on one frame's progress, and the two outcomes of a page change: a handover to the next
 * page's presenter, or an error message with the page kept. The handover passes through the static
 * Pending(), which outlives a single presenter, so the fixture empties it before and after each
 * test.
 */
#include "app/ui/pages/PageMessagePresenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/core/PageTracker.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/core/SceneManager.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave::ui {
namespace {

constexpr float kTol = 1e-5f;
// The fade-out's value one capped step (1/30 s) in: 0.5 + 0.5 cos(2π / 30).
constexpr float kFadeOutAfterOneStep = 0.9890738f;

class PresenterTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // Must come before the presenter is made: a handover left here would be there for the new
    // presenter to pick up.
    PageMessagePresenter::Pending().reset();
    presenter = MakePanelFromFile<PageMessagePresenter>(PageTexts::kPresenterDocument);
    Frame();
  }
  void TearDown() override {
    // The builder registered for this page captures the fixture and a local of the test body by
    // reference, so it must not stay registered once the test ends.
    engine::SceneManager::RegisterSceneBuilder("NextPage", nullptr);
    PageMessagePresenter::Pending().reset();
    FrameworkTest::TearDown();
  }
  engine::Ref<PageMessagePresenter> presenter;
};

TEST_F(PresenterTest, NoFadeBeforeThreeTenthsOfASecondOrTwoFrames) {
  EXPECT_TRUE(presenter->IsShown());
  presenter->StartCoroutine(presenter->AutoHideRoutine());
  Frame(0.1);
  Frame(0.1);
  EXPECT_FLOAT_EQ(presenter->OverlayOpacity(), 1.0f);  // 0.2 s after the start
  Frame(0.15);  // past the deadline: the fade starts at 1
  Frame(0.5);   // one capped step
  EXPECT_NEAR(presenter->OverlayOpacity(), kFadeOutAfterOneStep, kTol);

  // Long past its deadline, a new request still waits two frames.
  Frames(40);
  // The cosine reaches zero 0.5 s into the fade, and forty default frames of 1/60 s last 0.67 s,
  // so the cover is gone by now.
  ASSERT_FALSE(presenter->IsShown());
  presenter->ShowContent(Root());
  presenter->StartCoroutine(presenter->AutoHideRoutine());
  // Either of these frames alone is longer than three tenths of a second, so only the two-frame
  // rule can still hold the opacity at 1.
  Frame(0.5);
  Frame(0.5);
  EXPECT_FLOAT_EQ(presenter->OverlayOpacity(), 1.0f);
  Frame(0.5);
  EXPECT_NEAR(presenter->OverlayOpacity(), kFadeOutAfterOneStep, kTol);
}

TEST_F(PresenterTest, ALongFrameAdvancesThePulseByOneThirtiethEvenAtTimeScaleZero) {
  engine::Time::SetTimeScale(0.0f);
  const float before = presenter->State().Phase;
  Frame(0.5);
  EXPECT_NEAR(presenter->State().Phase, before + 1.0f / 30.0f, kTol);
  EXPECT_NEAR(presenter->ContentOpacity(), PageMessagePresenter::Pulse(before + 1.0f / 30.0f), kTol);
  // The fades run on unscaled time too.
  Frame(1.0);
  presenter->StartCoroutine(presenter->AutoHideRoutine());
  Frames(2);
  Frame(0.5);
  EXPECT_NEAR(presenter->OverlayOpacity(), kFadeOutAfterOneStep, kTol);
  // The time scale is global and would carry over into later tests.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(PresenterTest, APageChangeHandsThePulseToTheNextPagesPresenter) {
  engine::Ref<PageMessagePresenter> next;
  engine::SceneManager::RegisterSceneBuilder("NextPage", [this, &next](const engine::LoadedScene&) {
    next = MakePanelFromFile<PageMessagePresenter>(PageTexts::kPresenterDocument);
  });
  Frames(5);
  const float deadline = presenter->State().Deadline;
  PageTracker::SetPage("NextPage");
  PageTracker::SetPage("NextPage");  // a second change meanwhile is ignored
  int frames = 0;
  while (!PageMessagePresenter::Pending() && frames++ < 10) Frame();
  ASSERT_TRUE(PageMessagePresenter::Pending());
  float phase = 0.0f;
  while (!next && frames++ < 20) {
    // Read before the frame runs, because the next presenter appears during it: the last value
    // kept is the phase just before the handover, and the new presenter stands one default frame,
    // 1/60 s, further on.
    phase = presenter->State().Phase;
    Frame();
  }
  ASSERT_TRUE(next);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "NextPage");
  EXPECT_NEAR(next->State().Phase, phase + 1.0f / 60.0f, kTol);
  // The deadline is carried over unchanged, so the new page does not start a wait of its own.
  EXPECT_FLOAT_EQ(next->State().Deadline, deadline);
  EXPECT_FALSE(PageMessagePresenter::Pending());
  EXPECT_TRUE(next->IsShown());
}

TEST_F(PresenterTest, APageWithoutASceneKeepsThePageAndSaysSoInTheMessageArea) {
  auto messages = std::make_shared<test_support::RecordingMessages>();
  const appweave::test_support::ScopedSeam<IMessageQueue> seam(messages);
  presenter->StartCoroutine(presenter->AutoHideRoutine());
  Frames(60);  // the first cover has faded
  // The cover has to be gone first, or the later check that nothing is shown could not tell a new
  // cover from the old one.
  ASSERT_FALSE(presenter->IsShown());
  const std::string before = engine::SceneManager::GetActiveScene().name();
  PageTracker::SetPage("Nowhere");
  Frames(10);
  // No fade and no load: the page the user is on stays usable.
  EXPECT_FALSE(presenter->IsShown());
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), before);
  EXPECT_FALSE(PageMessagePresenter::Pending());
  ASSERT_EQ(messages->Messages.size(), 1u);
  EXPECT_EQ(messages->Messages[0].Text, "There is no page named \"Nowhere\"; staying on this page.");
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Error);
}

}  // namespace
}  // namespace appweave::ui
