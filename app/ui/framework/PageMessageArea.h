// `PageMessageArea`: the message area of a page whose own panel shows none. On start it finds
// the message area under its object's document root, or adds one there (the framework's message
// area document, in a layer over the page that takes no pointer itself), and shows the posted
// messages in it through a MessageQueue of its own. Main thread only.
#pragma once

#include <memory>

#include "app/ui/framework/MessageQueue.h"
#include "platform/engine/core/MonoBehaviour.h"

namespace appweave::ui {

class PageMessageArea final : public engine::MonoBehaviour {
 public:
  // Name of the layer the area is added in (when the document has no area of its own).
  static constexpr const char* kLayerName = "page-message-layer";

  const MessageQueue* Queue() const { return queue_.get(); }

 protected:
  void Start() override;

 private:
  std::unique_ptr<MessageQueue> queue_;
};

}  // namespace appweave::ui
