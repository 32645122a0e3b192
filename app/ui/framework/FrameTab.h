// The five tabs of a page frame's tab strip, in strip order. The member names name the tabs'
// elements in the frame template (name + "Selected", name + "Tab") and the tabs in usage events.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace appweave {

enum class FrameTab { Connect = 0, Studio = 1, Review = 2, Library = 3, Extras = 4 };

inline constexpr std::size_t kFrameTabCount = 5;

inline constexpr std::array<std::string_view, kFrameTabCount> kFrameTabNames = {"Connect", "Studio", "Review",
                                                                                "Library", "Extras"};

inline constexpr std::string_view FrameTabName(FrameTab tab) { return kFrameTabNames[static_cast<std::size_t>(tab)]; }

}  // namespace appweave
