#pragma once
// Helpers for the UI framework's tests: the framework's own style sheets from the build's
// resources folder, the recording message queue and telemetry, and pointer input written into
// the engine's input source at panel points (the next frame's UI step turns it into events).

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "tests/app/core/CoreTestSupport.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::test_support {

// Where the build copies the framework's documents and sheets.
inline std::filesystem::path DocumentsFolder() { return engine::Resources::Folder() / "UI" / "Framework"; }

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::shared_ptr<const engine::StyleSheet> LoadSheet(std::string_view fileName) {
  return engine::StyleSheetParser::Parse(ReadText(DocumentsFolder() / fileName), std::string(fileName));
}

// Pointer input at panel points of a panel with scale 1 (screen y = height - panel y).
class PointerScript {
 public:
  explicit PointerScript(engine::Panel& panel) : panel_(panel) {}
  void MoveTo(engine::Vector2 p) {
    const engine::Vector2 s = panel_.PanelToScreen(p);
    engine::Input::Source().SetMousePosition(engine::Vector3(s.x, s.y, 0));
  }
  void Press(int button = 0) { engine::Input::Source().SetMouseButton(button, true); }
  void Release(int button = 0) { engine::Input::Source().SetMouseButton(button, false); }
  void Click(engine::Vector2 p, int button = 0) {
    MoveTo(p);
    Press(button);
    Release(button);
  }
  static engine::Vector2 Centre(const engine::VisualElement& e) { return e.worldBound().center(); }

 private:
  engine::Panel& panel_;
};

// The core tests' recording message queue and telemetry, installed behind the seams while an
// instance lives (the earlier implementations back afterwards).
class ScopedRecorders {
 public:
  ScopedRecorders()
      : telemetry(std::make_shared<RecordingTelemetry>()),
        messages(std::make_shared<RecordingMessages>()),
        previousTelemetry_(TelemetrySeam::Current()),
        previousMessages_(MessageQueueSeam::Current()) {
    TelemetrySeam::Install(telemetry);
    MessageQueueSeam::Install(messages);
  }
  ~ScopedRecorders() {
    TelemetrySeam::Install(previousTelemetry_);
    MessageQueueSeam::Install(previousMessages_);
  }
  ScopedRecorders(const ScopedRecorders&) = delete;
  ScopedRecorders& operator=(const ScopedRecorders&) = delete;

  std::shared_ptr<RecordingTelemetry> telemetry;
  std::shared_ptr<RecordingMessages> messages;

 private:
  std::shared_ptr<ITelemetry> previousTelemetry_;
  std::shared_ptr<IMessageQueue> previousMessages_;
};

// The string value of key in an event's properties ("" when absent or not a string).
inline std::string PropertyText(const TelemetryProperties& properties, std::string_view key) {
  const TelemetryValue* v = Telemetry::Find(properties, key);
  return v != nullptr && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string();
}

}  // namespace appweave::test_support
