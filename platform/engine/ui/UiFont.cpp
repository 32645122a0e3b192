/*
 * Opens a font file through FreeType and answers glyph, advance and kerning queries from it. Glyph
 * and advance queries share one lookup, which asks FreeType on a character's first use and
 * remembers the answer. Cached advances stay in font units and are scaled per call, so one entry
 * serves every size.
 */
#include "platform/engine/ui/UiFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "platform/engine/base/EngineException.h"

namespace engine {

UiFont& UiFont::Default() {
  static std::unique_ptr<UiFont> font(new UiFont(kDefaultPath));
  return *font;
}

UiFont::UiFont(const std::string& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw EngineException("UiFont: FreeType could not start");
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    // The destructor does not run when a constructor throws, so the library is released here.
    FT_Done_FreeType(library);
    throw EngineException("UiFont: cannot read the font " + path);
  }
  library_ = library;
  face_ = face;
  unitsPerEm_ = face->units_per_EM > 0 ? static_cast<float>(face->units_per_EM) : 2048.0f;
  ascender_ = static_cast<float>(face->ascender);
  // FreeType's descender is normally negative, so subtracting adds its depth: 1900 and -480 give
  // 2380 units.
  lineUnits_ = static_cast<float>(face->ascender - face->descender);
  hasKerning_ = FT_HAS_KERNING(face);
}

UiFont::~UiFont() {
  // The face belongs to the library, so it must go first.
  if (face_ != nullptr) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

const UiFont::Metrics& UiFont::Lookup(char32_t c) {
  Metrics* slot = nullptr;
  if (c < 128) {
    if (asciiKnown_[c]) return ascii_[c];
    slot = &ascii_[c];
    // Set before loading, so a failed load stays cached with advance 0.
    asciiKnown_[c] = true;
  } else {
    auto it = others_.find(c);
    if (it != others_.end()) return it->second;
    slot = &others_[c];
  }
  const auto face = static_cast<FT_Face>(face_);
  slot->glyph = FT_Get_Char_Index(face, c);
  if (FT_Load_Glyph(face, slot->glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
    slot->advanceUnits = static_cast<float>(face->glyph->advance.x);
  }
  return *slot;
}

std::uint32_t UiFont::GlyphIndex(char32_t c) { return Lookup(c).glyph; }

// For example, 1024 units at size 16 with 2048 units per em give 8 pixels.
float UiFont::Advance(char32_t c, float size) { return Lookup(c).advanceUnits * size / unitsPerEm_; }

float UiFont::Kerning(std::uint32_t left, std::uint32_t right, float size) {
  if (!hasKerning_ || left == 0 || right == 0) return 0.0f;
  FT_Vector k{};
  if (FT_Get_Kerning(static_cast<FT_Face>(face_), left, right, FT_KERNING_UNSCALED, &k) != 0) return 0.0f;
  return static_cast<float>(k.x) * size / unitsPerEm_;
}

}  // namespace engine
