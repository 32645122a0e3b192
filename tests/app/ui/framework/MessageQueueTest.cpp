/*
 * Drives the message queue from posting to display. A posted text goes through the installed seam
 * into the pending entries of a shared store; when a frame runs, a view takes the burst, adds it
 * to the store's history and updates its own popup and rows. The tests therefore post, run a frame
 * or two, and then read the elements and the store's counts. Several views can share one store,
 * and a view must exist before posts can leave the pending entries by themselves. The last tests
 * use the store without a view, or check that a view refuses an incomplete document.
 */
#include "app/ui/framework/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;
using test_support::FrameworkTest;

class Owner : public engine::MonoBehaviour {};

class MessageQueueTest : public FrameworkTest {
 protected:
  // Puts the fixture's store behind the seam, so that the static Post reaches the same store the
  // views are built on and the counts read from it match the posts.
  void SetUp() override {
    FrameworkTest::SetUp();
    seam_ = std::make_unique<appweave::test_support::ScopedSeam<IMessageQueue>>(store);
  }
  // Undoes the setup in reverse: the views go first, while their owners' panels and the installed
  // store are still in place, then the seam, then the base fixture.
  void TearDown() override {
    views_.clear();
    seam_.reset();
    FrameworkTest::TearDown();
  }
  // A new owner on its own message-area document, with its view.
  engine::Ref<Owner> MakeView() {
    // The view is kept in views_ until TearDown, so a caller may ignore the returned owner and the
    // view still takes bursts. Each view gets its own document but shares the one store.
    auto owner = MakePanelFromFile<Owner>(UiTexts::kMessageAreaDocument);
    views_.push_back(std::make_unique<MessageQueue>(*owner, store));
    return owner;
  }
  static VisualElement& In(const engine::Ref<Owner>& owner, std::string_view name) {
    return ElementQueryOf(owner, name);
  }
  // Throws with the element's name instead of returning null, so a renamed or absent element fails
  // the test with a readable message rather than a null dereference.
  static VisualElement& ElementQueryOf(const engine::Ref<Owner>& owner, std::string_view name) {
    VisualElement* found = UiPanelBase::GetRootElement(*owner).Q(name);
    if (found == nullptr) throw std::runtime_error("test: no " + std::string(name));
    return *found;
  }
  // Row texts, top first.
  static std::vector<std::string> Rows(const engine::Ref<Owner>& owner) {
    std::vector<std::string> texts;
    auto& scroll = static_cast<engine::ScrollView&>(In(owner, UiTexts::kMessageListScroll));
    for (int i = 0; i < scroll.childCount(); ++i) {
      texts.push_back(test_support::ShownMessage(scroll.ElementAt(i)->Q<engine::Label>(UiTexts::kMessageLabel)->text()));
    }
    return texts;
  }
  static std::string PopupText(const engine::Ref<Owner>& owner) {
    return test_support::ShownMessage(In(owner, UiTexts::kMessagePopup).Q<engine::Label>(UiTexts::kMessageLabel)->text());
  }
  // Error is the default kind, which matters wherever a test posts the same text again with
  // another kind.
  static void Post(std::string_view text, MessageKind kind = MessageKind::Error) { MessageQueue::Post(text, kind); }

  // GoogleTest builds a new fixture for each test, so history, counts and the log setting start
  // fresh every time.
  std::shared_ptr<MessageQueueStore> store = std::make_shared<MessageQueueStore>();
  std::unique_ptr<appweave::test_support::ScopedSeam<IMessageQueue>> seam_;
  std::vector<std::unique_ptr<MessageQueue>> views_;
};

// A post is compared with the newest history entry alone: in A, B, A the second A follows B and is
// kept. C and D then make five entries, of which the rows show four.
TEST_F(MessageQueueTest, RowsFollowTheHistoryWhichComparesOnlyItsNewestEntry) {
  auto view = MakeView();
  Frame();
  Post("A");
  Post("B");
  Post("A");
  Frame();
  EXPECT_EQ(Rows(view), (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_EQ(PopupText(view), "A");
  EXPECT_TRUE(UiPanelBase::IsShown(In(view, UiTexts::kMessagePopup)));

  Post("C");
  Post("D");
  Frames(2);  // a burst is shown a frame before the routine waits again
  EXPECT_EQ(Rows(view), (std::vector<std::string>{"D", "C", "A", "B"}));  // four at most, newest on top
  EXPECT_EQ(store->HistorySize(), 5u);

  Post("E");
  Post("E", MessageKind::Success);  // another kind is another message
  // Same text and kind as the newest entry, so it adds nothing: five entries plus E as Error and E
  // as Success make seven.
  Post("E", MessageKind::Success);
  Frames(2);
  EXPECT_EQ(Rows(view), (std::vector<std::string>{"E", "E", "D", "C"}));
  EXPECT_EQ(store->HistorySize(), 7u);
  VisualElement& popup = In(view, UiTexts::kMessagePopup);
  EXPECT_TRUE(popup.ClassListContains("message--success"));
  EXPECT_FALSE(popup.ClassListContains("message--error"));

  // A value that has no kind class: the popup must also lose the success class left by the
  // previous message.
  Post("F", static_cast<MessageKind>(7));
  Frames(2);
  for (const std::string_view kindClass : UiTexts::kMessageKindClasses) {
    EXPECT_FALSE(popup.ClassListContains(kindClass)) << kindClass;
  }
}

TEST_F(MessageQueueTest, TheActiveClassDrops2500MillisecondsAfterTheLastBurst) {
  auto view = MakeView();
  VisualElement& popup = In(view, UiTexts::kMessagePopup);
  Post("A");
  Frame();
  EXPECT_TRUE(popup.ClassListContains(UiTexts::kMessageActiveClass));
  Frame(2.0);
  Post("B");  // re-arms the timer
  Frame();
  // This is more than 4.4 s after A but 2.4 s after B was shown, so the class survives only if B
  // restarted the 2.5 s wait. The next 0.2 s brings it to 2.6 s.
  Frame(2.4);
  EXPECT_TRUE(popup.ClassListContains(UiTexts::kMessageActiveClass));
  Frame(0.2);
  EXPECT_FALSE(popup.ClassListContains(UiTexts::kMessageActiveClass));
  EXPECT_TRUE(UiPanelBase::IsShown(popup));  // still displayed, only its look changes
}

TEST_F(MessageQueueTest, AViewMadeLaterReplaysTheNewestFourWithTheHistoryButton) {
  MakeView();
  // Ten different texts, so none is merged and the history holds all ten once the first view has
  // taken them.
  for (int i = 0; i < 10; ++i) Post("m" + std::to_string(i));
  Frame();
  auto later = MakeView();
  Frame();
  EXPECT_EQ(Rows(later), (std::vector<std::string>{"m9", "m8", "m7", "m6"}));
  EXPECT_FALSE(UiPanelBase::IsShown(In(later, UiTexts::kMessagePopup)));
  EXPECT_EQ(PopupText(later), "");
  EXPECT_TRUE(UiPanelBase::IsShown(In(later, UiTexts::kMessageHistoryButton)));
  // The first view to resume takes a burst; the history is shared.
  Post("n");
  Frames(2);
  // The first view took "n", so this one's top row stays m9 although the shared history grew from
  // 10 to 11.
  EXPECT_EQ(Rows(later).front(), "m9");
  EXPECT_EQ(store->HistorySize(), 11u);
}

TEST_F(MessageQueueTest, AnOpenListHidesThePopupAndStillGetsRows) {
  auto view = MakeView();
  Post("A");
  Frame();
  Click(In(view, UiTexts::kMessagePopupButton));
  Frame();
  EXPECT_TRUE(UiPanelBase::IsShown(In(view, UiTexts::kMessageListPanel)));
  EXPECT_FALSE(UiPanelBase::IsShown(In(view, UiTexts::kMessagePopup)));
  Post("B");
  Frames(2);
  EXPECT_FALSE(UiPanelBase::IsShown(In(view, UiTexts::kMessagePopup)));
  EXPECT_EQ(Rows(view).front(), "B");
  Click(In(view, UiTexts::kMessageListClose));
  Frame();
  EXPECT_FALSE(UiPanelBase::IsShown(In(view, UiTexts::kMessageListPanel)));
  EXPECT_TRUE(UiPanelBase::IsShown(In(view, UiTexts::kMessagePopup)));
  // A press outside an open list closes it.
  Click(In(view, UiTexts::kMessagePopupButton));
  ClickAt({20.0f, 1000.0f});
  EXPECT_FALSE(UiPanelBase::IsShown(In(view, UiTexts::kMessageListPanel)));
}

// Eight threads post 8000 messages while the main thread runs frames. Entries may be dropped when
// the pending limit is reached, so the test doesn't expect all of them, but each must be counted
// as either taken or dropped.
TEST_F(MessageQueueTest, WorkerThreadsPostWhileAViewDrainsAndNothingIsLostUncounted) {
  auto view = MakeView();
  constexpr int kThreads = 8;
  constexpr int kPosts = 1000;
  std::atomic<int> running{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the thread runs; running is shared
    // and therefore atomic.
    threads.emplace_back([t, &running] {
      for (int i = 0; i < kPosts; ++i) {
        appweave::MessageQueue::Post("t" + std::to_string(t) + "-" + std::to_string(i), MessageKind::Plain);
      }
      --running;
    });
  }
  while (running.load() > 0) Frame();
  // The counter reaches zero just before the last thread returns, so the threads still have to be
  // joined. The frames after that drain what was posted since the last one.
  for (auto& thread : threads) thread.join();
  Frames(3);
  EXPECT_FALSE(store->HasPending());
  const MessageQueueStore::Counts counts = store->GetCounts();
  EXPECT_EQ(counts.Posted, static_cast<std::uint64_t>(kThreads * kPosts));
  EXPECT_EQ(counts.Posted, counts.Taken + counts.Dropped);
  // Every kept text is whole, and each thread's texts come in the order it posted them.
  std::vector<int> last(kThreads, -1);
  // The history comes oldest first, which the order check relies on. For "t3-17" the dash is at 2,
  // giving thread 3 and index 17; rebuilding the text from them exposes a mangled string.
  for (const MessageEntry& entry : store->RecentHistory(UiTexts::kMessageHistoryLimit)) {
    const std::size_t dash = entry.Text.find('-');
    ASSERT_EQ(entry.Text.front(), 't');
    ASSERT_NE(dash, std::string::npos) << entry.Text;
    const int thread = std::stoi(entry.Text.substr(1, dash - 1));
    const int index = std::stoi(entry.Text.substr(dash + 1));
    ASSERT_EQ(entry.Text, "t" + std::to_string(thread) + "-" + std::to_string(index));
    // Greater, not exactly one more, because dropped posts leave gaps. Starting from -1 lets index
    // 0 pass.
    EXPECT_GT(index, last[static_cast<std::size_t>(thread)]);
    last[static_cast<std::size_t>(thread)] = index;
  }
  EXPECT_EQ(store->HistorySize(), UiTexts::kMessageHistoryLimit);
  EXPECT_EQ(Rows(view).size(), 4u);
}

TEST_F(MessageQueueTest, WithoutAViewTheNewestAreKeptAndTheDroppedCounted) {
  constexpr std::size_t kLimit = UiTexts::kMessagePendingLimit;
  // With no view to take them, five posts too many push out the oldest five, m0 to m4, so m5 is
  // the first left.
  for (std::size_t i = 0; i < kLimit + 5; ++i) Post("m" + std::to_string(i));
  std::vector<MessageEntry> taken;
  store->TakePending(taken);
  ASSERT_EQ(taken.size(), kLimit);
  EXPECT_EQ(taken.front().Text, "m5");
  EXPECT_EQ(taken.back().Text, "m" + std::to_string(kLimit + 4));
  EXPECT_EQ(store->GetCounts().Dropped, 5u);
  EXPECT_FALSE(store->HasPending());
}

TEST_F(MessageQueueTest, PostsCanAlsoGoToTheLogAtTheirLevel) {
  // Capturing starts before the first post, so the absence of "quiet" shows that logging is off
  // until it is switched on.
  engine::LogCapture log;
  Post("quiet", MessageKind::Success);
  store->SetLogPosts(true);
  Post("saved", MessageKind::Success);
  Post("lost", MessageKind::Error);
  EXPECT_FALSE(log.Contains(engine::LogType::Log, "quiet"));
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "[message 1] saved"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[message 3] lost"));
  EXPECT_EQ(store->GetCounts().Posted, 3u);
}

TEST_F(MessageQueueTest, TheHistoryKeepsItsNewestEntries) {
  // Every text differs from the one before, so none is merged and the size limit alone decides
  // what remains. RecentHistory(2) then gives the last two, older first.
  for (int i = 0; i < 300; ++i) store->AddToHistory({"h" + std::to_string(i), MessageKind::Plain});
  EXPECT_EQ(store->HistorySize(), UiTexts::kMessageHistoryLimit);
  const std::vector<MessageEntry> recent = store->RecentHistory(2);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0].Text, "h298");
  EXPECT_EQ(recent[1].Text, "h299");
}

// The document has the area and its list but no popup, so the constructor must throw, and the
// message must name the element for whoever edits the document.
TEST_F(MessageQueueTest, AnAreaWithoutItsPopupIsAnErrorNamingIt) {
  auto owner = MakePanel<Owner>(R"(<Document><VisualElement name="message-area">
      <VisualElement name="message-list"><ScrollView name="message-list-scroll"/></VisualElement>
    </VisualElement></Document>)");
  try {
    MessageQueue view(*owner, store);
    FAIL() << "no error";
  } catch (const InvalidDataError& e) {
    EXPECT_NE(std::string(e.what()).find("message-popup"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace appweave::ui
