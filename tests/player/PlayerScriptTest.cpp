/*
 * Feeds JSON scripts to PlayerScript::Parse and checks the list of ScriptStep records that comes
 * back. One step type serves every action, so the same field means different things by action:
 * Text may be a host, a path or a bone, Value a mode, a key code, a mouse button or an exit
 * status, and Seconds a time-out, a plain wait or a hold. The tests pin down these meanings and
 * the defaults that apply when a member is left out. The last test covers refusals, where the
 * message has to tell the script's writer which step is wrong and why.
 */
#include "player/PlayerScript.h"

#include <gtest/gtest.h>

#include "app/foundation/Errors.h"
#include "platform/engine/input/KeyCode.h"

namespace appweave::player {
namespace {

// One step per action, checked by position: the index into Steps is the entry's place in the JSON
// array, counted from 0, while error messages count steps from 1.
TEST(PlayerScriptTest, EveryActionIsRead) {
  const PlayerScript script = PlayerScript::Parse(R"({"steps": [
    {"host": "10.0.0.2"},
    {"settings": {"OscOutputFormat": 0}},
    {"request": "stop_recording"},
    {"take_name": "walk"},
    {"wait_mode": 4, "timeout": 2.5},
    {"wait_mode": 1},
    {"wait_seconds": 10},
    {"postprocess": {}},
    {"export": {"format": "fbx", "path": "out/a.fbx"}},
    {"log": "hello"},
    {"quit": 3}
  ]})");
  ASSERT_EQ(script.Steps.size(), 11u);
  EXPECT_EQ(script.Steps[0].Text, "10.0.0.2");
  // Settings are kept as JSON text, not as parsed values. The text is written out again in compact
  // form, so the space after the colon in the script is gone here.
  EXPECT_EQ(script.Steps[1].Text, R"({"OscOutputFormat":0})");
  EXPECT_EQ(script.Steps[2].Request, StudioRequest::StopRecording);
  // For wait_mode, Value is the mode to wait for and Seconds the longest time to wait for it. Step
  // 5 gives no timeout and so gets 60 seconds.
  EXPECT_EQ(script.Steps[4].Value, 4);
  EXPECT_DOUBLE_EQ(script.Steps[4].Seconds, 2.5);
  EXPECT_DOUBLE_EQ(script.Steps[5].Seconds, 60.0);  // the default time-out
  // Here Seconds is the length of the wait itself and not a time-out.
  EXPECT_DOUBLE_EQ(script.Steps[6].Seconds, 10.0);
  // An empty object is a valid postprocess step. Its default time-out is 300 seconds, five times
  // that of wait_mode, so the defaults belong to the action and are not shared by all steps.
  EXPECT_DOUBLE_EQ(script.Steps[7].Seconds, 300.0);
  EXPECT_EQ(script.Steps[8].Format, "fbx");
  EXPECT_EQ(script.Steps[8].Text, "out/a.fbx");
  EXPECT_EQ(script.Steps[10].Action, ScriptAction::Quit);
  // Value carries the exit status for quit, the same field that holds the mode in step 4.
  EXPECT_EQ(script.Steps[10].Value, 3);
}

// Covers the steps that change scene, pick a take and cut it. The time-out of select_take stands
// beside the action, but the one of cut stands inside its object; a parser that looked in one
// place only would miss one of them.
TEST(PlayerScriptTest, SceneSelectionAndCutStepsAreRead) {
  const PlayerScript script = PlayerScript::Parse(R"({"steps": [
    {"scene": "review"},
    {"select_take": "walk"},
    {"select_take": "walk 2", "timeout": 5},
    {"cut": {"start": 0.25, "end": 0.5, "name": "walk part"}},
    {"cut": {"start": 0, "end": 0, "name": "first", "timeout": 9}}
  ]})");
  ASSERT_EQ(script.Steps.size(), 5u);
  EXPECT_EQ(script.Steps[0].Action, ScriptAction::Scene);
  EXPECT_EQ(script.Steps[0].Scene, SceneKind::Review);
  EXPECT_EQ(script.Steps[1].Action, ScriptAction::SelectTake);
  EXPECT_EQ(script.Steps[1].Text, "walk");
  EXPECT_DOUBLE_EQ(script.Steps[1].Seconds, 60.0);
  EXPECT_DOUBLE_EQ(script.Steps[2].Seconds, 5.0);
  EXPECT_EQ(script.Steps[3].Action, ScriptAction::Cut);
  // Exact comparison is fine because 0.25 and 0.5 have exact binary forms, so the conversion from
  // JSON number to float loses nothing.
  EXPECT_EQ(script.Steps[3].Start, 0.25f);
  EXPECT_EQ(script.Steps[3].End, 0.5f);
  EXPECT_EQ(script.Steps[3].Text, "walk part");
  // A cut without a timeout gets 120 seconds, twice the default of select_take.
  EXPECT_DOUBLE_EQ(script.Steps[3].Seconds, 120.0);
  // This step also shows that a cut with equal start and end (0 and 0) is accepted. Only an end
  // before the start is refused, as with 0.6 and 0.4 in the list of bad scripts.
  EXPECT_DOUBLE_EQ(script.Steps[4].Seconds, 9.0);
}

// Covers pointer, keyboard and screenshot steps. Members such as notches, element, camera and
// texture only accompany an action; alone in a step they are not actions, which the bad scripts
// check for element.
TEST(PlayerScriptTest, UiStepsAreRead) {
  const PlayerScript script = PlayerScript::Parse(R"({"steps": [
    {"click": "record-button"},
    {"double_click": "take-row"},
    {"type": "walk 2"},
    {"key": "Return"},
    {"key": "q"},
    {"wheel": "take-list", "notches": -2.5},
    {"screenshot": "out/page.png"},
    {"screenshot": "out/list.png", "element": "take-list"},
    {"drag": {"from": [40, 12.5], "to": [-3, 160]}},
    {"screenshot": "out/main.png", "camera": "Camera"},
    {"screenshot": "out/view.png", "texture": "Renderer"}
  ]})");
  ASSERT_EQ(script.Steps.size(), 11u);
  EXPECT_EQ(script.Steps[0].Action, ScriptAction::Click);
  EXPECT_EQ(script.Steps[0].Text, "record-button");
  EXPECT_EQ(script.Steps[1].Action, ScriptAction::DoubleClick);
  EXPECT_EQ(script.Steps[1].Text, "take-row");
  EXPECT_EQ(script.Steps[2].Action, ScriptAction::Type);
  EXPECT_EQ(script.Steps[2].Text, "walk 2");
  // Key names are turned into key codes while parsing, so a misspelt key is refused before any
  // step has run.
  EXPECT_EQ(script.Steps[3].Value, static_cast<int>(engine::KeyCode::Return));
  // The script says a lower-case q and still gets KeyCode::Q.
  EXPECT_EQ(script.Steps[4].Value, static_cast<int>(engine::KeyCode::Q));
  EXPECT_EQ(script.Steps[5].Text, "take-list");
  // Notches may be negative and fractional, so the value must stay a floating-point number on its
  // way through the step.
  EXPECT_DOUBLE_EQ(script.Steps[5].Notches, -2.5);
  EXPECT_EQ(script.Steps[6].Text, "out/page.png");
  // No element was named. The empty text is how a step says so, which is why an explicit empty
  // element name is refused as an error.
  EXPECT_TRUE(script.Steps[6].Element.empty());
  EXPECT_EQ(script.Steps[7].Element, "take-list");
  EXPECT_EQ(script.Steps[8].Action, ScriptAction::Drag);
  EXPECT_FLOAT_EQ(script.Steps[8].FromX, 40.0f);
  EXPECT_FLOAT_EQ(script.Steps[8].FromY, 12.5f);
  // A point may have negative coordinates; only values far out, such as 1e9, are refused.
  EXPECT_FLOAT_EQ(script.Steps[8].ToX, -3.0f);
  EXPECT_FLOAT_EQ(script.Steps[8].ToY, 160.0f);
  EXPECT_EQ(script.Steps[9].Camera, "Camera");
  // At most one of Element, Camera and Texture is set for a screenshot, since naming two is an
  // error. The runner can therefore test them in any order.
  EXPECT_TRUE(script.Steps[9].Texture.empty());
  EXPECT_EQ(script.Steps[10].Texture, "Renderer");
  EXPECT_TRUE(script.Steps[10].Camera.empty());
}

// A drag end is either a point, an element, or an element with an offset. The test follows all
// three forms into From and To, then checks which drags are spread over frames and what
// open_studio fills in by itself.
TEST(PlayerScriptTest, DragEndsAndStudioOpeningsAreRead) {
  const PlayerScript script = PlayerScript::Parse(R"({"steps": [
    {"drag": {"from": "joint-view", "to": {"element": "joint-view", "offset": [90, 40.5]}, "hold": 1.5}},
    {"drag": {"from": [1, 2], "to": [3, 4], "frames": 9, "button": 2}},
    {"drag": {"from": [1, 2], "to": [3, 4]}},
    {"open_studio": {"avatar": "robot", "mode": "guided", "timeout": 5}},
    {"open_studio": {}}
  ]})");
  ASSERT_EQ(script.Steps.size(), 5u);
  const ScriptStep& element = script.Steps[0];
  EXPECT_TRUE(element.Spread);
  EXPECT_EQ(element.From.Element, "joint-view");
  // HasOffset tells a bare element name from one with an offset. X and Y alone could not, because
  // an offset of [0, 0] is a valid value too.
  EXPECT_FALSE(element.From.HasOffset);
  EXPECT_EQ(element.To.Element, "joint-view");
  EXPECT_TRUE(element.To.HasOffset);
  EXPECT_FLOAT_EQ(element.To.X, 90.0f);
  EXPECT_FLOAT_EQ(element.To.Y, 40.5f);
  // The step asks for a hold but gives no frames, so the frame count falls back to kDragFrames.
  EXPECT_EQ(element.Frames, PlayerScript::kDragFrames);
  // For a drag, Seconds is the time the button stays down at the end point, not a time-out.
  EXPECT_DOUBLE_EQ(element.Seconds, 1.5);
  // Points spread only when frames or hold ask for it; else the one-frame drag stays.
  EXPECT_TRUE(script.Steps[1].Spread);
  EXPECT_EQ(script.Steps[1].Frames, 9);
  // Value is the mouse button of a drag. Button 3 is refused in the bad scripts, so 2 is the
  // highest accepted one.
  EXPECT_EQ(script.Steps[1].Value, 2);
  EXPECT_FLOAT_EQ(script.Steps[1].To.Y, 4.0f);
  EXPECT_FALSE(script.Steps[2].Spread);
  EXPECT_EQ(script.Steps[3].Action, ScriptAction::OpenStudio);
  EXPECT_EQ(script.Steps[3].Text, "robot");
  EXPECT_TRUE(script.Steps[3].Guided);
  EXPECT_DOUBLE_EQ(script.Steps[3].Seconds, 5.0);
  // A missing avatar leaves Text empty and is valid, whereas an avatar given as an empty text is
  // refused.
  EXPECT_TRUE(script.Steps[4].Text.empty());
  // Without a mode the studio opens for editing; guided has to be asked for by name.
  EXPECT_FALSE(script.Steps[4].Guided);
  EXPECT_DOUBLE_EQ(script.Steps[4].Seconds, 60.0);
}

TEST(PlayerScriptTest, BoneClicksNameTheBone) {
  const PlayerScript script = PlayerScript::Parse(R"({"steps": [{"click_bone": "LeftHand"}]})");
  ASSERT_EQ(script.Steps.size(), 1u);
  EXPECT_EQ(script.Steps[0].Action, ScriptAction::ClickBone);
  EXPECT_EQ(script.Steps[0].Text, "LeftHand");
}

TEST(PlayerScriptTest, FileDialogAnswersAreRead) {
  const PlayerScript script = PlayerScript::Parse(R"({"steps": [
    {"file_dialog": ["m/a.glb", "m/b.vrm"]},
    {"file_dialog": []}
  ]})");
  ASSERT_EQ(script.Steps.size(), 2u);
  EXPECT_EQ(script.Steps[0].Action, ScriptAction::FileDialog);
  // The paths keep the order of the script, which matters because one dialog answers with the
  // whole list.
  EXPECT_EQ(script.Steps[0].Paths, (std::vector<std::string>{"m/a.glb", "m/b.vrm"}));
  EXPECT_EQ(script.Steps[1].Action, ScriptAction::FileDialog);
  // An empty list is a real answer, a dialog that yields no file, and must not be refused or
  // dropped. An empty path inside the list is an error.
  EXPECT_TRUE(script.Steps[1].Paths.empty());
}

// Each case pairs a script with a fragment of the message it must cause. The cases sit on the
// edges of the accepted ranges where these are narrow: frames 0 and 601, button 3, start -0.1.
// They also cover members that do not belong: a timeout beside wheel counts as a second action, so
// that step fails with "more than one action".
TEST(PlayerScriptTest, BadScriptsAreRefusedWithTheStepNamed) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "not valid JSON"},
      {"[]", "\"steps\" array"},
      {R"({"steps": {}})", "\"steps\" array"},
      {R"({"steps": [1]})", "step 1: is not an object"},
      {R"({"steps": [{"log": "a"}, {"jump": 1}]})", "step 2: unknown action \"jump\""},
      {R"({"steps": [{"request": "dance"}]})", "unknown request"},
      {R"({"steps": [{"wait_mode": 6}]})", "wait_mode is out of range"},
      {R"({"steps": [{"wait_mode": 1.5}]})", "wait_mode needs a whole number"},
      {R"({"steps": [{"wait_seconds": -1}]})", "wait_seconds is out of range"},
      {R"({"steps": [{"wait_seconds": 1e300}]})", "wait_seconds is out of range"},
      {R"({"steps": [{"export": {"format": "obj", "path": "a"}}]})", "format must be bvh or fbx"},
      {R"({"steps": [{"export": {"format": "bvh"}}]})", "needs an object with format and path"},
      {R"({"steps": [{"quit": 0, "log": "x"}]})", "more than one action"},
      {R"({"steps": [{"check_layout": ""}]})", "step 1: check_layout needs the page's label"},
      {R"({"steps": [{"settings": 3}]})", "settings needs an object"},
      {R"({"steps": [{"add_avatar": {"timeout": 3}}]})", "add_avatar needs an object with a path"},
      {R"({"steps": [{"click": ""}]})", "click needs an element name"},
      {R"({"steps": [{"double_click": 3}]})", "double_click needs a text"},
      {R"({"steps": [{"key": "F13"}]})", "unknown key \"F13\""},
      {R"({"steps": [{"key": ""}]})", "unknown key"},
      {R"({"steps": [{"wheel": "list"}]})", "wheel needs a number of notches"},
      {R"({"steps": [{"wheel": "list", "notches": 1e9}]})", "notches is out of range"},
      {R"({"steps": [{"wheel": "list", "notches": 1, "timeout": 2}]})", "more than one action"},
      {R"({"steps": [{"drag": "slider"}]})", "drag needs an object with from and to"},
      {R"({"steps": [{"drag": {"from": [0, 0]}}]})", "drag needs an object with from and to"},
      {R"({"steps": [{"drag": {"from": [0, 0], "to": [1, 1], "by": 2}}]})", "drag needs an object with from and to"},
      {R"({"steps": [{"drag": {"from": [0], "to": [1, 1]}}]})", "from needs two numbers [x, y]"},
      {R"({"steps": [{"drag": {"from": [0, 0], "to": [1, "a"]}}]})", "to needs two numbers [x, y]"},
      {R"({"steps": [{"drag": {"from": [0, 0], "to": {"x": 1, "y": 1}}}]})", "to needs two numbers [x, y]"},
      {R"({"steps": [{"drag": {"from": [1e9, 0], "to": [1, 1]}}]})", "from is out of range"},
      {R"({"steps": [{"drag": {"from": [0, 0], "to": [1, 1]}, "log": "x"}]})", "more than one action"},
      {R"({"steps": [{"drag": {"from": "", "to": [1, 1]}}]})", "from needs an element name"},
      {R"({"steps": [{"drag": {"from": {"element": "a"}, "to": [1, 1]}}]})", "from needs an element and an offset"},
      {R"({"steps": [{"drag": {"from": {"element": "a", "offset": [1]}, "to": "b"}}]})", "offset needs two numbers"},
      {R"({"steps": [{"drag": {"from": "a", "to": "b", "frames": 0}}]})", "frames is out of range"},
      {R"({"steps": [{"drag": {"from": "a", "to": "b", "frames": 601}}]})", "frames is out of range"},
      {R"({"steps": [{"drag": {"from": "a", "to": "b", "hold": -1}}]})", "hold is out of range"},
      {R"({"steps": [{"drag": {"from": "a", "to": "b", "button": 3}}]})", "button is out of range"},
      {R"({"steps": [{"open_studio": "robot"}]})", "open_studio needs an object"},
      {R"({"steps": [{"click_bone": ""}]})", "click_bone needs a bone's name"},
      {R"({"steps": [{"click_bone": 3}]})", "click_bone needs a text"},
      {R"({"steps": [{"open_studio": {"mode": "view"}}]})", "mode must be edit or guided"},
      {R"({"steps": [{"open_studio": {"avatar": ""}}]})", "avatar is empty"},
      {R"({"steps": [{"open_studio": {"path": "a"}}]})", "unknown member \"path\""},
      {R"({"steps": [{"screenshot": ""}]})", "screenshot needs a path"},
      {R"({"steps": [{"view_keypoints": 1}]})", "view_keypoints needs true or false"},
      {R"({"steps": [{"file_dialog": "a.glb"}]})", "file_dialog needs a list of paths"},
      {R"({"steps": [{"file_dialog": ["a.glb", 3]}]})", "file_dialog needs a text"},
      {R"({"steps": [{"file_dialog": ["a.glb", ""]}]})", "file_dialog holds an empty path"},
      {R"({"steps": [{"screenshot": "a.png", "element": ""}]})", "element needs an element name"},
      {R"({"steps": [{"screenshot": "a.png", "camera": "C", "texture": "R"}]})", "one of element, camera and texture"},
      {R"({"steps": [{"screenshot": "a.png", "camera": "C", "log": "x"}]})", "more than one action"},
      {R"({"steps": [{"element": "list"}]})", "unknown action \"element\""},
      {R"({"steps": [{"scene": "garden"}]})", "unknown scene \"garden\""},
      {R"({"steps": [{"select_take": ""}]})", "select_take needs a take name"},
      {R"({"steps": [{"select_take": "a", "quit": 0}]})", "more than one action"},
      {R"({"steps": [{"cut": {"start": 0, "end": 1}}]})", "cut needs an object with start, end and name"},
      {R"({"steps": [{"cut": {"start": -0.1, "end": 1, "name": "a"}}]})", "start is out of range"},
      {R"({"steps": [{"cut": {"start": 0, "end": 1.5, "name": "a"}}]})", "end is out of range"},
      {R"({"steps": [{"cut": {"start": 0.6, "end": 0.4, "name": "a"}}]})", "cut ends before it starts"},
      {R"({"steps": [{"cut": {"start": 0, "end": 1, "name": ""}}]})", "name is empty"},
  };
  for (const Case& c : cases) {
    // Adds the script's text to any failure in this round, since all cases share the same
    // assertion lines.
    SCOPED_TRACE(c.text);
    try {
      PlayerScript::Parse(c.text);
      // Reached only if Parse returned. The failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const InvalidDataError& error) {
      // Only a fragment is compared, so the step number is checked just in the cases that spell it
      // out, such as "step 2" for the unknown action after a valid log step. An exception of
      // another type is not caught here and fails the test.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  // A script that cannot be read is an IoError, distinct from the InvalidDataError for bad
  // content, so a caller can tell the two apart.
  EXPECT_THROW(PlayerScript::Load("/nonexistent/script.json"), IoError);
}

}  // namespace
}  // namespace appweave::player
