// The values the popup service works with: where a popup lies beside its target, its texts, its
// kind, what a content popup holds and the usage report of an open popup.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/seams/TelemetrySeam.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

// Four sides of three variants each (the variants differ only in their template's layout), then
// three placements no caller uses. Every member has a template named after it.
enum class PopupPlacement : std::int32_t {
  LeftStart, LeftCenter, LeftEnd,
  RightStart, RightCenter, RightEnd,
  BelowStart, BelowCenter, BelowEnd,
  AboveStart, AboveCenter, AboveEnd,
  AtPointer, Centered, Free,
};
inline constexpr std::array<std::string_view, 15> kPopupPlacementNames{
    "LeftStart",  "LeftCenter",  "LeftEnd",  "RightStart", "RightCenter", "RightEnd", "BelowStart", "BelowCenter",
    "BelowEnd",   "AboveStart",  "AboveCenter", "AboveEnd", "AtPointer",  "Centered", "Free"};
inline std::string_view PlacementName(PopupPlacement placement) {
  return kPopupPlacementNames[static_cast<std::size_t>(placement)];
}
// Above or below the target (the arrow moves along x).
inline bool IsVerticalPlacement(PopupPlacement placement) {
  const auto value = static_cast<std::int32_t>(placement);
  return value >= 6 && value <= 11;
}

struct PopupText {
  std::string Title;
  std::string Body;
  void Init(std::string title, std::string body) {
    Title = std::move(title);
    Body = std::move(body);
  }
};

// 0 plain (the set-up's info popups); 1 and 2 switch a style class each; 2 also moves the
// action button into the items section.
enum class PopupKind : std::int32_t { Plain = 0, Kind1 = 1, Kind2 = 2 };

struct PopupContent {
  PopupText Text;
  std::function<void()> Action;
  std::vector<std::string> Items;
  std::shared_ptr<engine::VisualElement> Custom;
  PopupKind Kind = PopupKind::Plain;
  bool Flag = false;
};

// How long an open popup was seen: armed when it opens, sent (kind 4) once it has shown 0.5 s,
// and with its duration (kind 3) when it closes.
struct PopupReport {
  std::int32_t Category = 0;
  TelemetryProperties Payload;
  double ShownAt = 0.0;
  bool Reported = false;
};

}  // namespace appweave::ui
