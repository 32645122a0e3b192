// `MessageQueue`: one view's message area. Any code posts with the static Post (which goes to the
// installed IMessageQueue, normally MessageQueueStore::Shared()); each view with a message area
// constructs one MessageQueue on its panel. Its display routine takes every waiting message
// (the first view to resume takes them all), shows the newest in the popup, which keeps its
// active class until 2500 ms after the last burst, and adds each message that differs from the
// newest history entry as a row at the top of the list (four rows at most). A view made later
// replays the newest four history entries.
//
// The area's shape (names in UiTexts, document documents/MessageArea.xml): the area holds the list
// panel (a scroll view of rows and a close button), the popup (a button and the label) and the
// history button. Main thread only; the routines run on the owner and end with it.
#pragma once

#include <memory>
#include <string_view>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/ui/framework/MessageQueueStore.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class MessageQueue {
 public:
  // Binds the owner's message area and starts its two routines on the owner. Throws
  // InvalidDataError naming an element the area lacks, ArgumentMissingError when the owner has
  // no document.
  explicit MessageQueue(engine::MonoBehaviour& owner,
                        std::shared_ptr<MessageQueueStore> store = MessageQueueStore::Shared());
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Queues a message for every view (any thread).
  static void Post(std::string_view text, MessageKind kind) { appweave::MessageQueue::Post(text, kind); }
  static void PostDefault(std::string_view text) { Post(text, MessageKind::Plain); }
  // Whether the shared store holds waiting messages.
  static bool HasPending() { return MessageQueueStore::Shared()->HasPending(); }

  // Opens the list (the popup hides) and closes it at a press outside it.
  void ShowList();
  void HideList();

 private:
  struct State;
  static engine::IEnumerator DisplayRoutine(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace appweave::ui
