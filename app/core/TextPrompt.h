// `TextPrompt`: a minimal prompt that asks for one line of text and hands it to a callback, drawn
// in the immediate-mode GUI pass while enabled: a label, a text field and a confirm button
// stacked in the middle half of the screen. The confirm click calls OnSubmit once with the text,
// clears the text (a secret typed into it does not stay in memory) and removes the component.
// Masked shows the field as mask characters (for tokens and passwords). Main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/MonoBehaviour.h"

namespace appweave {

class TextPrompt : public engine::MonoBehaviour {
 public:
  using SubmitHandler = std::function<void(const std::string& text)>;

  static constexpr int kRowHeight = 50;

  TextPrompt();

  std::string Text;
  std::string Label;
  SubmitHandler OnSubmit;  // never empty: a shared handler that does nothing until replaced
  bool Masked = false;

  // One GUI pass (the engine runs it every frame while the prompt is enabled).
  void OnGUI();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int renderCallback_ = 0;
};

}  // namespace appweave
