#pragma once
// The one font the UI measures and draws with: DejaVu Sans from fonts-dejavu-core, read with
// FreeType in font units (no hinting), so a text's measured width is exactly where drawing
// puts its glyphs. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

class UiFont {
 public:
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  // The shared font; throws EngineException when the file cannot be read.
  static UiFont& Default();
  ~UiFont();
  UiFont(const UiFont&) = delete;
  UiFont& operator=(const UiFont&) = delete;

  // Glyph of a code point (0: the missing glyph) and its advance in pixels at size px.
  std::uint32_t GlyphIndex(char32_t c);
  float Advance(char32_t c, float size);
  // Kerning between two glyphs at size px (negative pulls together).
  float Kerning(std::uint32_t left, std::uint32_t right, float size);
  // Line box height and baseline offset from the top of the line at size px.
  float LineHeight(float size) const { return lineUnits_ * size / unitsPerEm_; }
  float Ascent(float size) const { return ascender_ * size / unitsPerEm_; }
  // The FreeType face (FT_Face) for the rasteriser.
  void* nativeFace() const { return face_; }

 private:
  explicit UiFont(const std::string& path);
  struct Metrics {
    std::uint32_t glyph = 0;
    float advanceUnits = 0;
  };
  const Metrics& Lookup(char32_t c);

  void* library_ = nullptr;
  void* face_ = nullptr;
  float unitsPerEm_ = 2048;
  float ascender_ = 0;
  float lineUnits_ = 0;
  bool hasKerning_ = false;
  std::array<Metrics, 128> ascii_{};
  std::array<bool, 128> asciiKnown_{};
  std::unordered_map<char32_t, Metrics> others_;
};

}  // namespace engine
