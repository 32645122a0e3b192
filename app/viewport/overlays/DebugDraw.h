// `DebugDraw`: a self-creating registry of debug shapes (spheres, lines, poses) submitted during a
// frame through static calls and drawn in the engine's gizmo pass. Every shape belongs to the
// category current at submission; categories switch on and off by name. A category met for the
// first time is switched on and added to the toggle list, which other code may read and edit
// (Toggles); a lookup table mirrors it.
//
// The shape list holds the shapes of the latest frame in which something was submitted (or
// BeginFrame ran in a new frame): the first submission of a new frame empties it, so a frame
// without submissions keeps showing the previous shapes. Switches persist across frames but not
// across instances: a destroyed instance is replaced on the next static call with empty lists.
// Category names compare ordinally and case-sensitively after normalisation (missing or empty
// names become ViewportHelperValues::kDefaultDebugCategory). Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/viewport/overlays/CategoryToggle.h"
#include "app/viewport/overlays/DebugShape.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class DebugDraw : public engine::MonoBehaviour {
 public:
  DebugDraw() = default;
  DebugDraw(const DebugDraw& other) = default;

  // The single instance: when none is alive, a new game object named
  // ViewportHelperValues::kDebugDrawObjectName with a new DebugDraw.
  static engine::Ref<DebugDraw> Instance();
  // The default category for a missing or empty name, otherwise the name.
  static std::string NormaliseCategory(std::string_view name);
  // The category of every shape submitted from now on (empty: the default category).
  static void SetCategory(std::string name);

  // Submissions to the instance's shape list (after its frame check). Without a label colour the
  // label is white. `size` scales the sphere (radius size x 0.04 m); lines and poses carry size 1.
  static void DrawSphere(engine::Vector3 centre, engine::Color colour, float size, std::string label,
                         std::optional<engine::Color> labelColour = std::nullopt);
  static void DrawLine(engine::Vector3 from, engine::Vector3 to, engine::Color colour, std::string label,
                       std::optional<engine::Color> labelColour = std::nullopt);
  // A pose is listed and counts for its category but draws nothing.
  static void DrawPose(const engine::Matrix4x4& matrix, std::string label,
                       std::optional<engine::Color> labelColour = std::nullopt);

  // Empties the shape list when the engine's frame count moved on since it was last started.
  void BeginFrame();
  // The category's switch; a category never seen before is switched on and added.
  bool IsEnabled(std::string_view name);
  // Sets the switch of the category (the first toggle of that name; a new toggle when none).
  void SetEnabled(std::string_view name, bool enabled);
  // Removes every toggle of the category and its lookup entry; true when there was an entry.
  bool RemoveCategory(std::string_view name);
  // Forgets every switch.
  void ClearCategories();
  // The distinct normalised categories of the current shapes, in order of first appearance.
  std::vector<std::string> GetCategories() const;
  // The toggle list itself, in order of addition.
  std::vector<CategoryToggle>& Toggles() { return toggles_; }
  // Gives every category of the current shapes a switch (on when new).
  void SyncCategories();

  const std::string& currentCategory() const { return currentCategory_; }
  const std::vector<DebugShape>& shapes() const { return shapes_; }

 protected:
  // The gizmo pass: every shape of an enabled category draws, in submission order.
  void OnDrawGizmos() override;

 private:
  static void Submit(DebugShape shape, std::optional<engine::Color> labelColour);
  // Steps 3 and 4 of the lookup: the first matching toggle's flag, or a new toggle switched on;
  // the result is stored in the lookup table. name is normalised.
  bool LookUpNew(const std::string& name);
  // The first toggle whose normalised name is name, or null.
  CategoryToggle* FindToggle(const std::string& name);

  std::string currentCategory_;
  int lastFrame_ = 0;
  std::vector<DebugShape> shapes_;
  std::vector<CategoryToggle> toggles_;
  std::unordered_map<std::string, bool> toggleLookup_;
};

}  // namespace appweave
