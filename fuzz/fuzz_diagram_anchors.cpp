// Entry point for the studio diagrams' anchor-table reader: the input is a data file's text given
// to DiagramAnchorTables::Parse. What it accepts is whole: pictures of 1 to 4096 pixels a side,
// every point inside its picture, at most 64 named anchors a table; a refusal says why.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/ui/studio/DiagramAnchorTables.h"
#include "fuzz/FuzzSupport.h"

using appweave::DiagramAnchorTables;
using fuzz_support::Require;

namespace {

void RequireInside(const std::vector<appweave::MainStudioPanel::NamedEntry>& table, engine::Vector2 size) {
  Require(table.size() <= DiagramAnchorTables::kMaxAnchors, "too many anchors");
  for (const auto& e : table) {
    Require(!e.name.empty() && e.name.size() <= DiagramAnchorTables::kMaxNameLength, "a bad anchor name");
    Require(e.position.x >= 0.0f && e.position.y >= 0.0f && e.position.x <= size.x && e.position.y <= size.y,
            "an anchor outside its picture");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto tables = DiagramAnchorTables::Parse(text, error);
  if (!tables) {
    Require(!error.empty(), "a refusal without a reason");
    return 0;
  }
  for (const engine::Vector2 s : {tables->bodySize, tables->handSize}) {
    Require(s.x >= 1.0f && s.y >= 1.0f && s.x <= DiagramAnchorTables::kMaxPictureSide &&
                s.y <= DiagramAnchorTables::kMaxPictureSide,
            "a picture size out of range");
  }
  RequireInside(tables->bodyAnchors, tables->bodySize);
  RequireInside(tables->handAnchors, tables->handSize);
  RequireInside(tables->fingertipAnchors, tables->handSize);
  return 0;
}
