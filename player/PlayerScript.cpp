/*
 * Turns JSON script text into a list of typed steps and refuses the whole script at the first bad
 * one, so a caller never holds a half-read script. Load reads the bytes and hands them to Parse,
 * which checks size, syntax and outer shape, then calls ReadStep once for each array element.
 * ReadStep picks the action and pulls its values through the small readers above it, which check
 * type and range before converting. Problems inside a step end in Fail, which throws, so the code
 * after a check can rely on it. No state is shared between steps or calls.
 */
#include "player/PlayerScript.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "app/foundation/Errors.h"
#include "platform/engine/ui/UiScriptDriver.h"

namespace appweave::player {

namespace {

using Json = nlohmann::json;

// The index counts from 0 and the message from 1, so index 0 is reported as step 1. Being noreturn
// lets RequestNamed end on a call to it without a return value.
[[noreturn]] void Fail(std::size_t index, const std::string& what) {
  throw InvalidDataError("script step " + std::to_string(index + 1) + ": " + what);
}

// An empty string passes here; actions that cannot use one test for it themselves.
std::string Text(const Json& value, std::size_t index, const char* name) {
  if (!value.is_string()) Fail(index, std::string(name) + " needs a text");
  return value.get<std::string>();
}

double Seconds(const Json& value, std::size_t index, const char* name) {
  if (!value.is_number()) Fail(index, std::string(name) + " needs a number of seconds");
  const double seconds = value.get<double>();
  // NaN compares false with both bounds, so it needs the isfinite test. Both ends are allowed: 0
  // and 86400 (24 hours) pass.
  if (!std::isfinite(seconds) || seconds < 0.0 || seconds > PlayerScript::kMaxSeconds) {
    Fail(index, std::string(name) + " is out of range");
  }
  return seconds;
}

int Integer(const Json& value, std::size_t index, const char* name, int low, int high) {
  // Tests the JSON number's type, not its value: 4 passes but 4.0 is a floating-point number and
  // is refused.
  if (!value.is_number_integer()) Fail(index, std::string(name) + " needs a whole number");
  const auto v = value.get<long long>();
  // The range is tested on the wide value, because narrowing to int first could turn a huge number
  // into one that looks valid.
  if (v < low || v > high) Fail(index, std::string(name) + " is out of range");
  return static_cast<int>(v);
}

// Only emptiness is checked; whether an element of that name exists can't be known while the
// script is read.
std::string ElementName(const Json& value, std::size_t index, const char* name) {
  std::string text = Text(value, index, name);
  if (text.empty()) Fail(index, std::string(name) + " needs an element name");
  return text;
}

// A fraction of a take's span: a number in 0..1.
float Fraction(const Json& value, std::size_t index, const char* name) {
  if (!value.is_number()) Fail(index, std::string(name) + " needs a number from 0 to 1");
  const double fraction = value.get<double>();
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(fraction >= 0.0 && fraction <= 1.0)) Fail(index, std::string(name) + " is out of range (0 to 1)");
  return static_cast<float>(fraction);
}

// A panel point: an array of two finite numbers within ±kMaxPoint.
void Point(const Json& value, std::size_t index, const char* name, float& x, float& y) {
  const auto coordinate = [&](const Json& c) {
    if (!c.is_number()) Fail(index, std::string(name) + " needs two numbers [x, y]");
    const double v = c.get<double>();
    if (!std::isfinite(v) || std::abs(v) > PlayerScript::kMaxPoint) Fail(index, std::string(name) + " is out of range");
    return static_cast<float>(v);
  };
  // The shape must be checked before the elements are indexed below, since indexing a value that
  // is not an array, or past its end, is not valid on a const Json.
  if (!value.is_array() || value.size() != 2) Fail(index, std::string(name) + " needs two numbers [x, y]");
  x = coordinate(value[0]);
  y = coordinate(value[1]);
}

// A drag end: a panel point [x, y], an element's name, or {"element": name, "offset": [x, y]}.
DragEnd End(const Json& value, std::size_t index, const char* name) {
  // The JSON form decides the kind of end: text gives an element's centre, an object with
  // "element" gives an offset inside it, and the rest goes to Point, which refuses what is not a
  // pair of numbers.
  DragEnd end;
  if (value.is_string()) {
    end.Element = ElementName(value, index, name);
  } else if (value.is_object() && value.contains("element")) {
    // With both names present, a size of exactly 2 means there is no third, unknown member.
    if (!value.contains("offset") || value.size() != 2) {
      Fail(index, std::string(name) + " needs an element and an offset");
    }
    end.Element = ElementName(value["element"], index, "element");
    end.HasOffset = true;
    Point(value["offset"], index, "offset", end.X, end.Y);
  } else {
    Point(value, index, name, end.X, end.Y);
  }
  return end;
}

// Names match exactly, including case; an unmatched name throws, so no default request is ever
// raised by a typo.
StudioRequest RequestNamed(const std::string& name, std::size_t index) {
  if (name == "calibration") return StudioRequest::Calibration;
  if (name == "cancel_calibration") return StudioRequest::CancelCalibration;
  if (name == "record") return StudioRequest::Record;
  if (name == "cancel_countdown") return StudioRequest::CancelCountdown;
  if (name == "stop_recording") return StudioRequest::StopRecording;
  Fail(index, "unknown request \"" + name + "\"");
}

// The first key found in the chain below decides the action, whatever the order in the file. The
// member count at the end then refuses what that action did not account for.
ScriptStep ReadStep(const Json& item, std::size_t index) {
  // The emptiness test also protects the unknown-action branch, which reads the first member's
  // key.
  if (!item.is_object() || item.empty()) Fail(index, "is not an object with an action");
  ScriptStep step;
  const auto has = [&](const char* key) { return item.contains(key); };
  // The count includes the action member itself: 1 means the action alone, 2 means the action and
  // one companion.
  std::size_t extra = 1;  // members beside the action that the action allows
  // A "timeout" member beside the action: the step's time-out, else the fallback.
  const auto timeout = [&](double fallback) {
    // Calling this is what permits a "timeout" beside the action, because only then does the count
    // rise to 2. Actions that don't call it refuse one.
    if (!has("timeout")) return fallback;
    extra = 2;
    return Seconds(item["timeout"], index, "timeout");
  };
  if (has("host")) {
    step.Action = ScriptAction::Host;
    step.Text = Text(item["host"], index, "host");
  } else if (has("settings")) {
    step.Action = ScriptAction::Settings;
    if (!item["settings"].is_object()) Fail(index, "settings needs an object");
    // Kept as serialised JSON; the member names and values inside are not checked here.
    step.Text = item["settings"].dump();
  } else if (has("request")) {
    step.Action = ScriptAction::Request;
    step.Request = RequestNamed(Text(item["request"], index, "request"), index);
  } else if (has("take_name")) {
    step.Action = ScriptAction::TakeName;
    step.Text = Text(item["take_name"], index, "take_name");
  } else if (has("streaming")) {
    step.Action = ScriptAction::Streaming;
    if (!item["streaming"].is_boolean()) Fail(index, "streaming needs true or false");
    step.Value = item["streaming"].get<bool>() ? 1 : 0;
  } else if (has("view_keypoints")) {
    step.Action = ScriptAction::ViewKeypoints;
    if (!item["view_keypoints"].is_boolean()) Fail(index, "view_keypoints needs true or false");
    step.Value = item["view_keypoints"].get<bool>() ? 1 : 0;
  } else if (has("add_avatar")) {
    step.Action = ScriptAction::AddAvatar;
    const Json& options = item["add_avatar"];
    if (!options.is_object() || !options.contains("path")) Fail(index, "add_avatar needs an object with a path");
    step.Text = Text(options["path"], index, "path");
    if (step.Text.empty()) Fail(index, "path is empty");
    // This time-out sits inside the action's own object, so it doesn't change the step's member
    // count.
    step.Seconds = options.contains("timeout") ? Seconds(options["timeout"], index, "timeout") : 120.0;
  } else if (has("wait_mode")) {
    step.Action = ScriptAction::WaitMode;
    step.Value = Integer(item["wait_mode"], index, "wait_mode", 0, 5);
    step.Seconds = timeout(60.0);
  } else if (has("wait_seconds")) {
    step.Action = ScriptAction::WaitSeconds;
    step.Seconds = Seconds(item["wait_seconds"], index, "wait_seconds");
  } else if (has("postprocess")) {
    step.Action = ScriptAction::Postprocess;
    const Json& options = item["postprocess"];
    if (!options.is_object()) Fail(index, "postprocess needs an object");
    step.Seconds = options.contains("timeout") ? Seconds(options["timeout"], index, "timeout") : 300.0;
  } else if (has("export")) {
    step.Action = ScriptAction::Export;
    const Json& options = item["export"];
    if (!options.is_object() || !options.contains("format") || !options.contains("path")) {
      Fail(index, "export needs an object with format and path");
    }
    step.Format = Text(options["format"], index, "format");
    if (step.Format != "bvh" && step.Format != "fbx") Fail(index, "format must be bvh or fbx");
    step.Text = Text(options["path"], index, "path");
    if (step.Text.empty()) Fail(index, "path is empty");
    step.Seconds = PlayerScript::kExportSeconds;
  } else if (has("scene")) {
    step.Action = ScriptAction::Scene;
    step.Text = Text(item["scene"], index, "scene");
    // The name is resolved while reading, so a misspelt scene fails before any step is returned.
    // The step keeps both the name as written and its kind.
    const std::optional<SceneKind> kind = SceneKindNamed(step.Text);
    if (!kind) Fail(index, "unknown scene \"" + step.Text + "\" (studio, review, area, pointcloud, ui-gallery, setup, start or stream)");
    step.Scene = *kind;
    step.Seconds = PlayerScript::kSceneSeconds;
  } else if (has("select_take")) {
    step.Action = ScriptAction::SelectTake;
    step.Text = Text(item["select_take"], index, "select_take");
    if (step.Text.empty()) Fail(index, "select_take needs a take name");
    step.Seconds = timeout(60.0);
  } else if (has("cut")) {
    step.Action = ScriptAction::Cut;
    const Json& options = item["cut"];
    if (!options.is_object() || !options.contains("start") || !options.contains("end") || !options.contains("name")) {
      Fail(index, "cut needs an object with start, end and name");
    }
    step.Start = Fraction(options["start"], index, "start");
    step.End = Fraction(options["end"], index, "end");
    // Equal ends pass: 0.5 to 0.5 is accepted here, 0.5 to 0.25 is not.
    if (step.End < step.Start) Fail(index, "cut ends before it starts");
    step.Text = Text(options["name"], index, "name");
    if (step.Text.empty()) Fail(index, "name is empty");
    step.Seconds = options.contains("timeout") ? Seconds(options["timeout"], index, "timeout") : 120.0;
  } else if (has("click") || has("double_click")) {
    // If both keys are present this reads the double click, and the member count then refuses the
    // step.
    const bool twice = has("double_click");
    step.Action = twice ? ScriptAction::DoubleClick : ScriptAction::Click;
    step.Text = ElementName(item[twice ? "double_click" : "click"], index, twice ? "double_click" : "click");
  } else if (has("type")) {
    step.Action = ScriptAction::Type;
    step.Text = Text(item["type"], index, "type");
  } else if (has("key") || has("key_down") || has("key_up")) {
    // A press and release, or a key held down (a modifier for the clicks that follow) and let go.
    const char* member = has("key") ? "key" : has("key_down") ? "key_down" : "key_up";
    step.Action = has("key") ? ScriptAction::Key : has("key_down") ? ScriptAction::KeyDown : ScriptAction::KeyUp;
    step.Text = Text(item[member], index, member);
    // Value carries the looked-up code, and Text keeps the name. None is the lookup's answer for
    // an unknown name, so it can't be used as a key.
    const engine::KeyCode key = engine::UiScriptDriver::KeyByName(step.Text);
    if (key == engine::KeyCode::None) Fail(index, "unknown key \"" + step.Text + "\"");
    step.Value = static_cast<int>(key);
  } else if (has("wheel")) {
    step.Action = ScriptAction::Wheel;
    step.Text = ElementName(item["wheel"], index, "wheel");
    if (!has("notches") || !item["notches"].is_number()) Fail(index, "wheel needs a number of notches");
    step.Notches = item["notches"].get<double>();
    if (!std::isfinite(step.Notches) || std::abs(step.Notches) > PlayerScript::kMaxNotches) {
      Fail(index, "notches is out of range");
    }
    // "notches" is required, so the count is always 2 here.
    extra = 2;
  } else if (has("drag")) {
    step.Action = ScriptAction::Drag;
    const Json& options = item["drag"];
    if (!options.is_object() || !options.contains("from") || !options.contains("to")) {
      Fail(index, "drag needs an object with from and to");
    }
    // Counts the known members and compares with the real size, so unknown ones are refused: from,
    // to and hold make 3, and an extra "speed" would make the size 4.
    const std::size_t members = 2 + (options.contains("frames") ? 1 : 0) + (options.contains("hold") ? 1 : 0) +
                                (options.contains("button") ? 1 : 0);
    if (options.size() != members) Fail(index, "drag needs an object with from and to");
    step.From = End(options["from"], index, "from");
    step.To = End(options["to"], index, "to");
    // Copies for the one-frame drag, which uses plain points. An end given only by element name
    // leaves its pair at 0.
    step.FromX = step.From.X;
    step.FromY = step.From.Y;
    step.ToX = step.To.X;
    step.ToY = step.To.Y;
    // Two plain points such as [40, 12] and [160, 12] alone stay a one-frame drag. An element end
    // or one optional member, "button" included, makes it spread.
    step.Spread = members > 2 || !step.From.Element.empty() || !step.To.Element.empty();
    step.Frames = options.contains("frames")
                      ? Integer(options["frames"], index, "frames", 1, PlayerScript::kMaxDragFrames)
                      : PlayerScript::kDragFrames;
    if (options.contains("hold")) step.Seconds = Seconds(options["hold"], index, "hold");
    if (options.contains("button")) step.Value = Integer(options["button"], index, "button", 0, 2);
  } else if (has("open_studio")) {
    step.Action = ScriptAction::OpenStudio;
    const Json& options = item["open_studio"];
    if (!options.is_object()) Fail(index, "open_studio needs an object");
    // All members are optional, so names are checked one by one. An empty object is valid:
    // selected avatar, edit mode, 60 seconds.
    for (const auto& member : options.items()) {
      if (member.key() != "avatar" && member.key() != "mode" && member.key() != "timeout") {
        Fail(index, "open_studio has an unknown member \"" + member.key() + "\"");
      }
    }
    if (options.contains("avatar")) {
      step.Text = Text(options["avatar"], index, "avatar");
      if (step.Text.empty()) Fail(index, "avatar is empty");
    }
    if (options.contains("mode")) {
      const std::string mode = Text(options["mode"], index, "mode");
      if (mode != "edit" && mode != "guided") Fail(index, "mode must be edit or guided");
      step.Guided = mode == "guided";
    }
    step.Seconds = options.contains("timeout") ? Seconds(options["timeout"], index, "timeout") : 60.0;
  } else if (has("click_bone")) {
    // A primary click on a bone of the open studio's joint view, named as the avatar names it.
    step.Action = ScriptAction::ClickBone;
    step.Text = Text(item["click_bone"], index, "click_bone");
    if (step.Text.empty()) Fail(index, "click_bone needs a bone's name");
  } else if (has("file_dialog")) {
    step.Action = ScriptAction::FileDialog;
    const Json& paths = item["file_dialog"];
    if (!paths.is_array()) Fail(index, "file_dialog needs a list of paths");
    // An empty list skips the loop and leaves Paths empty, which is the cancel answer.
    for (const Json& path : paths) {
      step.Paths.push_back(Text(path, index, "file_dialog"));
      if (step.Paths.back().empty()) Fail(index, "file_dialog holds an empty path");
    }
  } else if (has("screenshot")) {
    step.Action = ScriptAction::Screenshot;
    step.Text = Text(item["screenshot"], index, "screenshot");
    if (step.Text.empty()) Fail(index, "screenshot needs a path");
    const int targets = (has("element") ? 1 : 0) + (has("camera") ? 1 : 0) + (has("texture") ? 1 : 0);
    if (targets > 1) Fail(index, "screenshot takes one of element, camera and texture");
    if (has("element")) step.Element = ElementName(item["element"], index, "element");
    if (has("camera")) step.Camera = ElementName(item["camera"], index, "camera");
    if (has("texture")) step.Texture = ElementName(item["texture"], index, "texture");
    // At most one target is left by now, so this is 1 for the whole UI or 2 with a target.
    extra = 1 + static_cast<std::size_t>(targets);
  } else if (has("locate")) {
    step.Action = ScriptAction::Locate;
    step.Text = ElementName(item["locate"], index, "locate");
  } else if (has("check_layout")) {
    step.Action = ScriptAction::CheckLayout;
    step.Text = Text(item["check_layout"], index, "check_layout");
    if (step.Text.empty()) Fail(index, "check_layout needs the page's label");
  } else if (has("log")) {
    step.Action = ScriptAction::Log;
    step.Text = Text(item["log"], index, "log");
  } else if (has("quit")) {
    step.Action = ScriptAction::Quit;
    step.Value = Integer(item["quit"], index, "quit", 0, 255);
  } else {
    // The library's default object sorts its keys, so the name shown is the alphabetically first:
    // {"jump": 1, "timeout": 5} reports "jump".
    Fail(index, "unknown action \"" + item.begin().key() + "\"");
  }
  // {"wait_mode": 4, "timeout": 30} has 2 members and expects 2; {"click": "ok", "log": "done"} is
  // read as a click, expects 1 and fails. A stray companion gets the same message.
  if (item.size() != extra) Fail(index, "holds more than one action");
  return step;
}

}  // namespace

PlayerScript PlayerScript::Parse(std::string_view text) {
  if (text.size() > kMaxBytes) throw InvalidDataError("script: larger than 1 MiB");
  // The last two arguments turn parse exceptions off and let the script contain comments. A syntax
  // error then yields a discarded value, tested next.
  const Json document = Json::parse(text.begin(), text.end(), nullptr, false, true);
  if (document.is_discarded()) throw InvalidDataError("script: not valid JSON");
  if (!document.is_object() || !document.contains("steps") || !document["steps"].is_array()) {
    throw InvalidDataError("script: expected an object with a \"steps\" array");
  }
  const Json& steps = document["steps"];
  // Checked before the reserve below, so the count in the file can't drive a larger allocation.
  if (steps.size() > kMaxSteps) throw InvalidDataError("script: more than 10000 steps");
  PlayerScript script;
  script.Steps.reserve(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) script.Steps.push_back(ReadStep(steps[i], i));
  return script;
}

PlayerScript PlayerScript::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError("script: cannot open " + path);
  std::string text;
  // One byte over the limit is requested so that Parse can tell a file that is too large from one
  // exactly at the limit, without reading the rest.
  text.resize(kMaxBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the stream's end and fail flags, which is the normal case;
  // only bad() signals a real read error. The text is then cut to the bytes received.
  if (in.bad()) throw IoError("script: cannot read " + path);
  text.resize(static_cast<std::size_t>(in.gcount()));
  return Parse(text);
}

}  // namespace appweave::player
