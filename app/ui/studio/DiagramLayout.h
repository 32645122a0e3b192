// Where a joint set-up diagram puts its lines and markers: a body picture (kind 0) or a hand
// picture (kinds 1 and 2), with lines joining named anchor points (picture pixels, y down) and one
// marker per joint entry spread evenly strictly between a line's ends; on the hands, the fingers'
// attachment slots get markers of their own. Missing anchors, chains or slot lists draw less. The
// diagram panel turns the result into elements; this holds only the geometry, so that it can be
// checked and drawn without a UI. Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

// One attachment slot of a finger: its number (in the marker's name), the object assigned (-1
// none) and its place along the finger (0 at the base to 3 at the tip).
struct JointSetupSlot {
  std::int32_t number = 0;
  std::int32_t objectId = -1;
  std::int32_t position = 0;
};

using DiagramChains = std::map<std::int32_t, std::vector<JointMapEntry>>;
using DiagramSlots = std::map<std::int32_t, std::vector<JointSetupSlot>>;
using DiagramAnchors = std::map<std::string, engine::Vector2>;

struct DiagramSettings {
  engine::Vector2 pictureSize{1.0f, 1.0f};  // pixels
  float largeMarkerSize = 48.0f;
  float slotMarkerSize = 28.0f;
  float jointMarkerSize = 20.0f;            // the body's or the hands'
  engine::Vector2 upperPoint;               // body: where the upper chains start
  engine::Vector2 handPoint;                // hands: where the fingers start
};

struct DiagramMarker {
  enum class Kind { Joint, Slot, Missing };
  Kind kind = Kind::Joint;
  engine::Vector2 position;  // picture pixels
  float size = 0.0f;         // picture pixels
  std::int32_t id = -1;      // the object the marker stands for
  JointSetupSlot slot;       // slot markers
};

struct DiagramSegment {
  engine::Vector2 from;  // unit coordinates (0..1 across the picture)
  engine::Vector2 to;
};

class DiagramLayout {
 public:
  // The anchor names the pictures' tables use.
  static constexpr const char* kRootAnchor = "root";
  static constexpr const char* kEndAnchor = "head";
  static constexpr const char* kFingerNames[5] = {"finger1", "finger2", "finger3", "finger4", "finger5"};
  // Joint types of the five fingers of hand kind 1 and of kind 2.
  static constexpr std::int32_t kFingerTypes[2][5] = {{7, 8, 9, 10, 11}, {12, 13, 14, 15, 16}};

  DiagramLayout(int kind, DiagramAnchors baseAnchors, DiagramAnchors tipAnchors, DiagramSettings settings);

  // Rebuilds every segment and marker from the chains.
  void Build(const DiagramChains& chains, bool showUpper, const DiagramSlots* slots);

  const std::vector<DiagramSegment>& Segments() const { return segments_; }
  const std::vector<DiagramMarker>& Markers() const { return markers_; }
  int Kind() const { return kind_; }

  std::optional<engine::Vector2> BaseAnchor(const std::string& name) const;
  std::optional<engine::Vector2> TipAnchor(const std::string& name) const;

 private:
  using Chain = std::vector<JointMapEntry>;
  using Point = std::optional<engine::Vector2>;

  const Chain* GetChain(const DiagramChains& chains, std::int32_t type) const;
  Point GapPoint(Point a, Point b) const;
  void DrawSegment(Point from, Point to, const Chain& chain, int start, int count,
                   const std::vector<JointSetupSlot>* slots = nullptr);
  void AddJointMarker(const JointMapEntry& entry, engine::Vector2 p, float size);
  void DrawBody(const DiagramChains& chains, bool showUpper);
  void DrawUpperChain(const DiagramChains& chains, std::int32_t type, Point start, const char* a, const char* b,
                      const char* c);
  void DrawRootChain(const DiagramChains& chains, std::int32_t type, Point start, const char* a, const char* b,
                     const char* c);
  void DrawFingerChain(const DiagramChains& chains, const DiagramSlots* slots, std::int32_t type,
                       const std::string& name);

  int kind_;
  DiagramAnchors base_;
  DiagramAnchors tip_;
  DiagramSettings settings_;
  std::vector<DiagramSegment> segments_;
  std::vector<DiagramMarker> markers_;
};

}  // namespace appweave
