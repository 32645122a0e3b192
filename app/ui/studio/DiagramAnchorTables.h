// `DiagramAnchorTables`: the joint set-up diagrams' picture data, read from the studio's data file
// (UI/Studio/DiagramAnchors.json): per picture (body, hand) its size in pixels, its start point
// (the body's upper point, the hand's wrist) and its anchor tables (body anchors; hand bases and
// fingertips), positions in picture pixels, x right and y down. The file is checked whole: a
// picture of 1 to 4096 pixels a side, finite points inside their picture, at most 64 anchors a
// table, names of 1 to 64 characters; anything else is refused with a reason, never half applied.
// Main thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/studio/MainStudioPanel.h"

namespace appweave {

struct DiagramAnchorTables {
  static constexpr float kMaxPictureSide = 4096.0f;
  static constexpr std::size_t kMaxAnchors = 64;
  static constexpr std::size_t kMaxNameLength = 64;
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;
  // Where the build puts the data file (under the resources folder).
  static constexpr const char* kDataFile = "UI/Studio/DiagramAnchors.json";

  engine::Vector2 bodySize;
  engine::Vector2 upperBodyPoint;
  std::vector<MainStudioPanel::NamedEntry> bodyAnchors;
  engine::Vector2 handSize;
  engine::Vector2 handPoint;
  std::vector<MainStudioPanel::NamedEntry> handAnchors;
  std::vector<MainStudioPanel::NamedEntry> fingertipAnchors;

  // The tables of a data file's text; none (with the reason in error) when it is not one.
  static std::optional<DiagramAnchorTables> Parse(std::string_view text, std::string& error);
  // The same of a file (at most kMaxFileBytes); a missing or longer file is refused too.
  static std::optional<DiagramAnchorTables> Load(const std::filesystem::path& file, std::string& error);
  // The panel's diagram settings take the tables and points.
  void ApplyTo(MainStudioPanel::Settings& settings) const;
};

}  // namespace appweave
