#include "app/foundation/NamedColorTable.h"

#include "platform/engine/base/ColorUtility.h"

namespace appweave {
namespace {

// The colour texts of C0 .. C22, C25, C26 (C23, C24, C27 and C28 are derived).
constexpr std::string_view kTexts[] = {
    "#FFB000",  // C0 amber
    "#FFFFFF",  // C1 white
    "#1A1A1E",  // C2 ink
    "#2B2D33",  // C3 panel
    "#3C3F47",  // C4 panel raised
    "#50545E",  // C5
    "#8A8F99",  // C6 muted
    "#C8CCD4",  // C7 light
    "#3DA5F4",  // C8 blue
    "#2ECC71",  // C9 green
    "#5A5E68",  // C10 disabled
    "#E0E0E0",  // C11 normal text
    "#E74C3C",  // C12 red
    "#F39C12",  // C13 orange
    "#9B59B6",  // C14 purple
    "#1ABC9C",  // C15 teal
    "#F1C40F",  // C16 yellow
    "#FF6F91",  // C17 pink
    "#00B4D8",  // C18 cyan
    "#7FDBFF",  // C19 marker
    "#FFD166",  // C20 handle
    "#06D6A0",  // C21 mint
    "#EF476F",  // C22 warning
};
constexpr std::string_view kHighlighted = "#4A4E58";  // C25
constexpr std::string_view kPressed = "#2F80ED";      // C26
constexpr std::string_view kDTexts[] = {"#34373F", "#454952", "#24262B"};  // D0 .. D2

struct Table {
  std::array<engine::Color, NamedColorTable::kColorCount> c;
  std::array<engine::Color, NamedColorTable::kDColorCount> d;
  engine::ColorBlock setA, setB, setC;
  std::map<std::string, engine::Color, std::less<>> byName;
};

engine::ColorBlock Block(engine::Color normal, engine::Color highlighted, engine::Color pressed,
                         engine::Color selected, engine::Color disabled) {
  return {normal, highlighted, pressed, selected, disabled, 1.0f, 0.1f};
}

// Built in the order of the data model, once.
const Table& Get() {
  static const Table table = [] {
    Table t;
    for (int i = 0; i <= 22; ++i) t.c[i] = NamedColorTable::ParseColor(kTexts[i]);
    t.c[23] = engine::Color(0, 0, 0, 0);
    t.c[24] = NamedColorTable::ParseColor(kTexts[0]);
    t.c[25] = NamedColorTable::ParseColor(kHighlighted);
    t.c[26] = NamedColorTable::ParseColor(kPressed);
    t.c[27] = NamedColorTable::ParseColor(kTexts[0]);
    t.c[28] = NamedColorTable::ParseColor(kTexts[10]);
    t.setA = Block(t.c[24], t.c[25], t.c[26], t.c[27], t.c[28]);
    t.setB = Block(t.c[28], t.c[28], t.c[28], t.c[28], t.c[28]);
    for (int i = 0; i < 3; ++i) t.d[i] = NamedColorTable::ParseColor(kDTexts[i]);
    t.d[3] = NamedColorTable::ParseColor(kDTexts[0]);
    t.d[4] = NamedColorTable::ParseColor(kTexts[10]);
    t.setC = Block(t.d[0], t.d[1], t.d[2], t.d[3], t.d[4]);
    const std::pair<const char*, int> names[] = {
        {"amber", 0},   {"white", 1},  {"ink", 2},     {"panel", 3},   {"raised", 4},
        {"muted", 6},   {"light", 7},  {"blue", 8},    {"green", 9},   {"disabled", 10},
        {"red", 12},    {"orange", 13}, {"purple", 14}, {"teal", 15},  {"yellow", 16},
        {"pink", 17},   {"cyan", 18},  {"handle", 20}, {"mint", 21},   {"warning", 22}};
    for (const auto& [name, index] : names) t.byName.emplace(name, t.c[index]);
    return t;
  }();
  return table;
}

}  // namespace

const std::array<engine::Color, NamedColorTable::kColorCount>& NamedColorTable::Colors() {
  return Get().c;
}
const std::array<engine::Color, NamedColorTable::kDColorCount>& NamedColorTable::DColors() {
  return Get().d;
}
const engine::ColorBlock& NamedColorTable::SetA() { return Get().setA; }
const engine::ColorBlock& NamedColorTable::SetB() { return Get().setB; }
const engine::ColorBlock& NamedColorTable::SetC() { return Get().setC; }
const std::map<std::string, engine::Color, std::less<>>& NamedColorTable::ByName() {
  return Get().byName;
}

engine::Color NamedColorTable::ParseColor(std::string_view text) {
  engine::Color colour;
  if (!engine::ColorUtility::TryParseHtmlString(text, colour)) return engine::Color(0, 0, 0, 0);
  return colour;
}

}  // namespace appweave
