#pragma once
// Where the window opens on its display: inside the display's usable area (the screen less what
// the desktop keeps for itself, its panels and docks), so that no side of a page lies off the
// screen. A window asked at a size larger than that area opens at the area's size, unless its size
// was given by the user (the player's --screen), which it keeps. The window manager's frame around
// the window (its title bar and borders) counts as part of the window.

namespace engine {

// A rectangle in desktop pixels, from the top-left corner, y down (SDL's and X's orientation).
struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowRect&) const = default;
};

// How far the window manager's frame reaches out of the window's own area on each side.
struct WindowFrame {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

// The window's own area (frame excluded) for a window asked at width × height on a display whose
// usable area is usable. keepSize: the asked size as it is; otherwise at most what the usable
// area leaves inside the frame (never below 1 × 1). The window with its frame is centred in the
// usable area (halves rounded down); on a side where it is larger than the area, its frame starts
// at the area's edge (the top-left corner: where the title bar and the page's menus are). Pure.
WindowRect PlaceWindow(int width, int height, const WindowRect& usable, const WindowFrame& frame, bool keepSize);

}  // namespace engine
