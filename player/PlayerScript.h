// `PlayerScript`: a session for the headless studio, read from a JSON file: an object whose
// "steps" member is an array of steps, each an object with exactly one action member:
//
//   {"host": "127.0.0.1"}                  the local service's host
//   {"settings": {...}}                    members of the settings, overwritten in place
//   {"request": "calibration"}             raises a request flag as the views would: calibration,
//                                          cancel_calibration, record, cancel_countdown,
//                                          stop_recording
//   {"take_name": "walk"}                  the name the next recorded take gets
//   {"streaming": true}                    switches OSC streaming on or off, as the stream
//                                          control would
//   {"view_keypoints": true}               the studio's view draws the tracked body's keypoint
//                                          skeletons over its picture (or stops)
//   {"add_avatar": {"path": "h.vrm"}}      imports a model as an avatar and selects it (waits;
//                                          "timeout" seconds, default 120)
//   {"wait_mode": 4, "timeout": 30}        waits until the studio's mode is that value (fails
//                                          after timeout seconds of real time, default 60)
//   {"wait_seconds": 10}                   waits that many seconds of real time
//   {"postprocess": {"timeout": 120}}      waits until the background post-processing queue has
//                                          stored its result in the current take
//   {"export": {"format": "bvh", "path": "out/walk.bvh"}}   exports the current take
//   {"scene": "review"}                    ends the scene and builds another (studio, review,
//                                          area, pointcloud, ui-gallery, setup, start, stream); the workspace
//                                          stays open
//   {"select_take": "walk", "timeout": 60} selects the workspace's take of that name as the take
//                                          list would; in the take review, waits until it shows
//   {"cut": {"start": 0.25, "end": 0.5, "name": "walk part"}}   in the take review: cuts that part
//                                          (fractions of the shown take's span) into a new take
//                                          through the review's range edit ("timeout", default 120)
//   {"click": "name"}                      clicks the UI element of that name (also
//                                          "double_click")
//   {"type": "text"}                       types the text into the focused element
//   {"key": "Return"}                      presses and releases a key (Return, Escape, Tab,
//                                          Backspace, Delete, Space, arrows, Home, End, a letter
//                                          or a digit)
//   {"wheel": "name", "notches": -3}       turns the mouse wheel over the element (positive: up)
//   {"drag": {"from": [40, 12], "to": [160, 12]}}   presses at one point of the topmost panel,
//                                          moves to the other and releases (panel points, y down)
//   {"drag": {"from": "view", "to": {"element": "view", "offset": [90, 40]}, "frames": 6,
//             "hold": 0.5, "button": 1}}   an end is a panel point, an element's name (its centre)
//                                          or an element with a pixel offset from its top-left;
//                                          with an element end, "frames" or "hold" the pointer is
//                                          pressed in one frame, moves over "frames" frames
//                                          (default 4) so per-frame polling sees the motion, stays
//                                          pressed "hold" seconds and is released in a later frame;
//                                          "button": 0 primary (default), 1 secondary, 2 middle
//   {"open_studio": {"avatar": "robot", "mode": "guided", "timeout": 60}}   opens the avatar set-up
//                                          studio for the workspace avatar of that name (default:
//                                          the selected one), "edit" (default) or "guided", and
//                                          waits until it is open
//   {"file_dialog": ["a.glb", "b.vrm"]}   answers the next open-file dialog with these paths, in
//                                          this order (an empty list: the user cancels)
//   {"screenshot": "out/page.png", "element": "name"}   writes the UI (or one element's box; the
//                                          screen when there is no UI) to a PNG
//   {"locate": "name"}                     waits (up to kLocateSeconds) until a click at the
//                                          element's centre would reach it and the centre has come
//                                          to rest (kLocateSteadyFrames frames), then logs where that
//                                          centre lies in the window ("script: element NAME at
//                                          X,Y": pixels from the window's top-left), for a test
//                                          that clicks a real window
//   {"check_layout": "label"}              lays every UI panel out and logs each finding of the
//                                          build's layout checker ("layout: label rule path:
//                                          detail") and their count; fails when the build
//                                          carries no checker (LayoutCheckHook)
//   {"log": "text"}                        writes one line to the log
//   {"quit": 0}                            ends the session with that exit status
//
// Reading validates everything: an unknown action, a wrong type, a negative or non-finite time,
// a mode outside 0..5, an unknown key or scene, a dialog answer that is not a list of non-empty
// paths, an empty element or take name, a drag point that is not two finite numbers,
// a drag end that is neither a point, a name nor an element with an offset, move frames outside
// 1..kMaxDragFrames, a studio mode other than edit or guided, a cut outside
// 0..1 or ending before it starts, or more than kMaxSteps steps is an InvalidDataError naming
// the step.
// Pure data; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "player/SceneKind.h"

namespace appweave::player {

enum class ScriptAction {
  Host,
  Settings,
  Request,
  TakeName,
  Streaming,
  ViewKeypoints,
  AddAvatar,
  WaitMode,
  WaitSeconds,
  Postprocess,
  Export,
  Scene,
  SelectTake,
  Cut,
  Click,
  DoubleClick,
  Type,
  Key,
  KeyDown,
  KeyUp,
  Wheel,
  Drag,
  OpenStudio,
  FileDialog,
  ClickBone,
  Screenshot,
  Locate,
  CheckLayout,
  Log,
  Quit,
};

enum class StudioRequest { Calibration, CancelCalibration, Record, CancelCountdown, StopRecording };

// One end of a drag: a panel point (Element empty), an element's centre (HasOffset false) or a
// point of an element at (X, Y) pixels from its top-left.
struct DragEnd {
  std::string Element;
  bool HasOffset = false;
  float X = 0.0f;
  float Y = 0.0f;
};

struct ScriptStep {
  ScriptAction Action = ScriptAction::Log;
  std::string Text;        // Host, TakeName, Log, Type: the text; Settings: the members as
                           // JSON; Export, AddAvatar, Screenshot: the path; Click, DoubleClick,
                           // Wheel, Locate: the element's name; CheckLayout: the
                           // page's label; Key: the key's name; SelectTake: the
                           // take's name; Cut: the new take's name
  std::string Element;     // Screenshot: the element whose box is drawn; empty: everything
  std::string Camera;      // Screenshot: the object whose camera's picture is written
  std::string Texture;     // Screenshot: the view object whose texture is written
  std::string Format;      // Export: "bvh" or "fbx"
  StudioRequest Request = StudioRequest::Calibration;
  int Value = 0;           // WaitMode: the mode; Quit: the exit status; Streaming, ViewKeypoints: 1 on, 0 off;
                           // Key, KeyDown, KeyUp: the engine's key code; Drag: the mouse button
  double Notches = 0.0;    // Wheel: notches, positive up
  double Seconds = 0.0;    // WaitSeconds: the wait; the time-out of the steps that wait
  SceneKind Scene = SceneKind::Studio;  // Scene: the scene to build
  float Start = 0.0f;      // Cut: the part's fractions of the take's span, Start <= End
  float End = 1.0f;
  float FromX = 0.0f;      // Drag: the press and release points, in panel points
  float FromY = 0.0f;
  float ToX = 0.0f;
  float ToY = 0.0f;
  // Drag spread over frames (Spread true): the ends, the frames of the move and the seconds the
  // pointer stays pressed at the end. Spread false: the one-frame drag between the points above.
  bool Spread = false;
  DragEnd From;
  DragEnd To;
  int Frames = 0;
  bool Guided = false;     // OpenStudio: guided mode (else edit); Text: the avatar, empty: selected
  std::vector<std::string> Paths;  // FileDialog: the answer's paths; empty: cancel
};

struct PlayerScript {
  static constexpr std::size_t kMaxSteps = 10000;
  static constexpr std::size_t kMaxBytes = 1u << 20;
  static constexpr double kMaxSeconds = 24.0 * 3600.0;
  static constexpr double kMaxNotches = 1000.0;
  // A drag's coordinates, in panel points, lie within ±kMaxPoint.
  static constexpr double kMaxPoint = 100000.0;
  // A spread drag's move frames: default and most.
  static constexpr int kDragFrames = 4;
  static constexpr int kMaxDragFrames = 600;
  // Time-outs of the steps that take none.
  static constexpr double kExportSeconds = 300.0;
  static constexpr double kSceneSeconds = 60.0;
  // How long a locate step waits for its element to be where a click reaches it.
  static constexpr double kLocateSeconds = 120.0;
  // Frames a located element's centre must stay put before it is said.
  static constexpr int kLocateSteadyFrames = 3;

  std::vector<ScriptStep> Steps;

  // Reads a script from text. Throws InvalidDataError.
  static PlayerScript Parse(std::string_view text);
  // Reads a script file (at most kMaxBytes). Throws IoError or InvalidDataError.
  static PlayerScript Load(const std::string& path);
};

}  // namespace appweave::player
