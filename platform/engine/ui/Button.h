#pragma once
// A clickable text element. Return on a focused button clicks it too.

#include <functional>
#include <memory>

#include "platform/engine/ui/Clickable.h"
#include "platform/engine/ui/TextElement.h"

namespace engine {

class Button : public TextElement {
 public:
  Button() : clickable_(std::make_unique<Clickable>(*this)) {
    focusable = true;
    AddToClassList("button");
  }
  explicit Button(std::function<void()> clicked) : Button() { clickable_->AddClicked(std::move(clicked)); }
  std::string_view typeName() const override { return "Button"; }
  Clickable& clickable() { return *clickable_; }

  void ExecuteDefaultAction(EventBase& event) override;

 private:
  std::unique_ptr<Clickable> clickable_;
};

}  // namespace engine
