/*
 * Feeds hand-built SDL events to WindowInput and checks what arrives in the InputSource behind it,
 * both as an ordered list of changes and as a snapshot of held keys and summed scroll. Pointer
 * positions are flipped from SDL's y-down window pixels to y-up using the window height passed
 * with each event. The pure mapping functions are tested first, without a source. Draining the
 * changes leaves held keys and scroll in place, so a test can read the list and then take the
 * snapshot.
 */
#include "platform/engine/display/WindowInput.h"

#include <gtest/gtest.h>

#include <SDL_events.h>

#include <cstring>
#include <vector>

#include "platform/engine/display/PointerMapping.h"

namespace engine {
namespace {

constexpr float kPixelTolerance = 1e-6f;  // pixels

// SDL_Event is a union, so the type has to match the member filled in: Handle has nothing else to
// tell it which one is valid.
SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Button(Uint8 button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL sends a held key as further SDL_KEYDOWN events with a nonzero repeat, which is what sets
// them apart from a first press.
SDL_Event Key(SDL_Keycode key, bool down, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  return e;
}

// Each test gets a fresh source and input, so no held key leaks from one test to the next. The
// source is declared before the input because the input is constructed from a reference to it.
class WindowInputTest : public ::testing::Test {
 protected:
  // Takes the pending changes out of the source, so a second call returns just what was added
  // since the first.
  std::vector<InputChange> Changes() {
    std::vector<InputChange> changes;
    source.TakeChanges(changes);
    return changes;
  }
  InputSource source;
  WindowInput input{source};
};

TEST(PointerMapping, WindowPixelsFlipToYUpAndButtonsRenumber) {
  // A 600-pixel-high window: the top row is y = 600 up, the bottom row's top edge y = 1.
  struct Case {
    float x, y;
    float upX, upY;
  } points[] = {{0, 0, 0, 600}, {25, 100, 25, 500}, {799, 599, 799, 1}, {10.5f, 0.25f, 10.5f, 599.75f}};
  for (const Case& c : points) {
    // With height 600, y = 100 becomes 600 - 100 = 500, and fractions survive: 0.25 becomes
    // 599.75. x passes through unchanged and z is exactly zero.
    const Vector3 p = PointerFromWindow(c.x, c.y, 600);
    EXPECT_NEAR(p.x, c.upX, kPixelTolerance);
    EXPECT_NEAR(p.y, c.upY, kPixelTolerance);
    EXPECT_EQ(p.z, 0.0f);
  }
  // Subtracting one would not do: SDL numbers middle 2 and right 3, while the engine has right 1
  // and middle 2. Numbers outside 1 to 5 give -1.
  struct Buttons {
    int sdl, engine;
  } buttons[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_X1, 3},
                 {SDL_BUTTON_X2, 4},   {0, -1},               {6, -1}};
  for (const Buttons& b : buttons) EXPECT_EQ(MouseButtonFromSdl(b.sdl), b.engine) << "SDL button " << b.sdl;
}

TEST_F(WindowInputTest, PointerButtonsAndWheelReachTheSourceYUp) {
  ASSERT_TRUE(input.Handle(Motion(30, 20), 200));
  ASSERT_TRUE(input.Handle(Button(SDL_BUTTON_RIGHT, true, 40, 50), 200));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseX = 0.5f;
  wheel.wheel.preciseY = 2.0f;
  wheel.wheel.mouseX = 40;
  wheel.wheel.mouseY = 50;
  ASSERT_TRUE(input.Handle(wheel, 200));
  // The event is reused, so the amounts are still 0.5 and 2. The flipped direction negates both
  // axes, giving -0.5 and -2.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  ASSERT_TRUE(input.Handle(wheel, 200));
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  wheel.wheel.preciseY = -1.0f;
  wheel.wheel.preciseX = 0.0f;
  ASSERT_TRUE(input.Handle(wheel, 200));

  const auto changes = Changes();
  // One move, then a move and a key for the press, then three scrolls. This is an ASSERT because
  // the indexing below relies on the count.
  ASSERT_EQ(changes.size(), 6u);
  EXPECT_EQ(changes[0].kind, InputChange::Kind::MouseMove);
  EXPECT_NEAR(changes[0].position.y, 180.0f, kPixelTolerance);
  // The press is at the button event's own position.
  EXPECT_EQ(changes[1].kind, InputChange::Kind::MouseMove);
  EXPECT_NEAR(changes[1].position.x, 40.0f, kPixelTolerance);
  EXPECT_NEAR(changes[1].position.y, 150.0f, kPixelTolerance);
  EXPECT_EQ(changes[2].kind, InputChange::Kind::Key);
  EXPECT_EQ(changes[2].key, KeyCode::Mouse1);
  EXPECT_TRUE(changes[2].down);
  struct Scroll {
    float x, y;
  } scrolls[] = {{0.5f, 2.0f}, {-0.5f, -2.0f}, {0.0f, -1.0f}};
  for (int i = 0; i < 3; ++i) {
    const InputChange& c = changes[static_cast<std::size_t>(3 + i)];
    EXPECT_EQ(c.kind, InputChange::Kind::Scroll);
    EXPECT_NEAR(c.scroll.x, scrolls[i].x, kPixelTolerance) << "wheel " << i;
    EXPECT_NEAR(c.scroll.y, scrolls[i].y, kPixelTolerance) << "wheel " << i;
  }
  const InputSource::Snapshot snapshot = source.Take();
  EXPECT_TRUE(snapshot.held[static_cast<std::size_t>(KeyCode::Mouse1)]);
  EXPECT_NEAR(snapshot.scroll.y, -1.0f, kPixelTolerance);  // 2 - 2 - 1
}

TEST_F(WindowInputTest, KeysRepeatsTextAndUnknownKeys) {
  input.Handle(Key(SDLK_LSHIFT, true), 100);
  input.Handle(Key(SDLK_a, true), 100);
  input.Handle(Key(SDLK_a, true, 1), 100);  // auto-repeat: already down
  input.Handle(Key(SDLK_AUDIOPLAY, true), 100);  // no engine code
  input.Handle(Key(SDLK_a, false), 100);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL text is UTF-8: the bytes C3 A9 are one character, U+00E9, so these three bytes must yield
  // two Text changes.
  std::strcpy(text.text.text, "A\xC3\xA9");  // "Aé" as typed with the shift and a dead key
  input.Handle(text, 100);
  SDL_Event other{};
  other.type = SDL_WINDOWEVENT;
  // False tells the caller the event was not input; it also adds no change to the list.
  EXPECT_FALSE(input.Handle(other, 100));

  const auto changes = Changes();
  // Shift down, A down, A up and two characters. The repeat and the unmapped key leave no trace.
  ASSERT_EQ(changes.size(), 5u);
  EXPECT_EQ(changes[0].key, KeyCode::LeftShift);
  EXPECT_EQ(changes[1].key, KeyCode::A);
  EXPECT_TRUE(changes[1].down);
  EXPECT_EQ(changes[2].key, KeyCode::A);
  EXPECT_FALSE(changes[2].down);
  EXPECT_EQ(changes[3].kind, InputChange::Kind::Text);
  EXPECT_EQ(changes[3].character, U'A');
  EXPECT_EQ(changes[4].character, U'\u00E9');
}

TEST_F(WindowInputTest, ReleaseAllLetsGoOfWhatTheWindowHeldOnly) {
  input.Handle(Key(SDLK_LCTRL, true), 100);
  input.Handle(Key(SDLK_s, true), 100);
  input.Handle(Key(SDLK_s, false), 100);
  input.Handle(Button(SDL_BUTTON_LEFT, true, 5, 5), 100);
  source.PressKey(KeyCode::Space);  // a script's key, not the window's
  // Discards the presses so that the next list holds just what ReleaseAll adds.
  Changes();
  input.ReleaseAll();
  const auto changes = Changes();
  // S was already up and Space was pressed on the source directly, so neither gets a release here.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].key, KeyCode::LeftControl);
  EXPECT_FALSE(changes[0].down);
  EXPECT_EQ(changes[1].key, KeyCode::Mouse0);
  EXPECT_FALSE(changes[1].down);
  const InputSource::Snapshot snapshot = source.Take();
  EXPECT_FALSE(snapshot.held[static_cast<std::size_t>(KeyCode::LeftControl)]);
  EXPECT_FALSE(snapshot.held[static_cast<std::size_t>(KeyCode::Mouse0)]);
  EXPECT_TRUE(snapshot.held[static_cast<std::size_t>(KeyCode::Space)]);
  input.ReleaseAll();  // nothing is left to release
  EXPECT_TRUE(Changes().empty());
}

}  // namespace
}  // namespace engine
