/*
 * Turns the diagrams' JSON text into picture sizes, start points and anchor tables, and hands the
 * points and tables to the panel's settings. Load reads a file of limited length and passes its
 * text to Parse, which reads the body picture and then the hand. The reading helpers throw a
 * Refusal at the first value that breaks a rule, and Parse turns it into the error text. A
 * picture's size has to be read before its points and tables, because these are checked against
 * it.
 */
#include "app/ui/studio/DiagramAnchorTables.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/engine/base/JsonUtility.h"

namespace appweave {
namespace {

using engine::internal::Json;

// A reading step that failed: the reason goes to the caller.
struct Refusal {
  // Starts with the path of the refused value, such as body.anchors[2].name; Parse puts the common
  // prefix in front.
  std::string reason;
};

// The kind and number of elements are checked before any is converted, so a wrong type ends as a
// Refusal with its path. Finiteness is tested on the doubles, before they are narrowed to float.
engine::Vector2 ReadPair(const Json& parent, const char* key, const std::string& where) {
  const auto found = parent.find(key);
  if (found == parent.end() || !found->is_array() || found->size() != 2 || !(*found)[0].is_number() ||
      !(*found)[1].is_number()) {
    throw Refusal{where + "." + key + " must be a pair of numbers"};
  }
  const double x = (*found)[0].get<double>();
  const double y = (*found)[1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y)) throw Refusal{where + "." + key + " is not finite"};
  return {static_cast<float>(x), static_cast<float>(y)};
}

engine::Vector2 ReadSize(const Json& picture, const std::string& where) {
  const engine::Vector2 size = ReadPair(picture, "size", where);
  if (!(size.x >= 1.0f && size.y >= 1.0f && size.x <= DiagramAnchorTables::kMaxPictureSide &&
        size.y <= DiagramAnchorTables::kMaxPictureSide)) {
    throw Refusal{where + ".size must lie between 1 and 4096 pixels a side"};
  }
  return size;
}

// The borders belong to the picture: with a size of 200 by 100 the point (200, 100) is accepted
// and (200.5, 0) is refused.
engine::Vector2 ReadPoint(const Json& parent, const char* key, engine::Vector2 size, const std::string& where) {
  const engine::Vector2 p = ReadPair(parent, key, where);
  if (p.x < 0.0f || p.y < 0.0f || p.x > size.x || p.y > size.y) throw Refusal{where + "." + key + " lies outside the picture"};
  return p;
}

// Entries keep the file's order, and a name that occurs twice is kept twice. An empty array is
// accepted. The count is checked before memory is reserved, so an oversized table is refused
// without allocating for it.
std::vector<MainStudioPanel::NamedEntry> ReadTable(const Json& picture, const char* key, engine::Vector2 size,
                                                   const std::string& where) {
  const auto found = picture.find(key);
  const std::string table = where + "." + key;
  if (found == picture.end() || !found->is_array()) throw Refusal{table + " must be an array"};
  if (found->size() > DiagramAnchorTables::kMaxAnchors) throw Refusal{table + " holds more than 64 anchors"};
  std::vector<MainStudioPanel::NamedEntry> entries;
  entries.reserve(found->size());
  for (std::size_t i = 0; i < found->size(); ++i) {
    const Json& item = (*found)[i];
    const std::string at = table + "[" + std::to_string(i) + "]";
    if (!item.is_object()) throw Refusal{at + " must be an object"};
    const auto name = item.find("name");
    if (name == item.end() || !name->is_string()) throw Refusal{at + ".name must be a text"};
    std::string text = name->get<std::string>();
    // The length is counted in bytes, so a letter outside ASCII uses up more than one of the 64.
    if (text.empty() || text.size() > DiagramAnchorTables::kMaxNameLength) throw Refusal{at + ".name must have 1 to 64 characters"};
    entries.push_back({std::move(text), ReadPoint(item, "at", size, at)});
  }
  return entries;
}

// The reference points into root, which must outlive it; Parse keeps root for its whole run.
const Json& Picture(const Json& root, const char* key) {
  const auto found = root.find(key);
  if (found == root.end() || !found->is_object()) throw Refusal{std::string(key) + " must be an object"};
  return *found;
}

}  // namespace

std::optional<DiagramAnchorTables> DiagramAnchorTables::Parse(std::string_view text, std::string& error) {
  // The last argument turns the parser's exceptions off: malformed text gives a discarded value,
  // tested next.
  const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    error = "diagram anchors: not a JSON object";
    return std::nullopt;
  }
  try {
    // Filled locally and returned only when complete, so a refusal halfway, say in the hand's
    // tips, gives the caller none of the body's data.
    DiagramAnchorTables t;
    const Json& body = Picture(root, "body");
    t.bodySize = ReadSize(body, "body");
    t.upperBodyPoint = ReadPoint(body, "upperPoint", t.bodySize, "body");
    t.bodyAnchors = ReadTable(body, "anchors", t.bodySize, "body");
    const Json& hand = Picture(root, "hand");
    t.handSize = ReadSize(hand, "hand");
    t.handPoint = ReadPoint(hand, "handPoint", t.handSize, "hand");
    t.handAnchors = ReadTable(hand, "anchors", t.handSize, "hand");
    t.fingertipAnchors = ReadTable(hand, "tips", t.handSize, "hand");
    return t;
  } catch (const Refusal& refusal) {
    error = "diagram anchors: " + refusal.reason;
    return std::nullopt;
  }
}

std::optional<DiagramAnchorTables> DiagramAnchorTables::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "diagram anchors: cannot read " + file.string();
    return std::nullopt;
  }
  // One byte more than allowed, so that a longer file shows: 65536 bytes pass, while a 65537th
  // makes length exceed the limit. A shorter file ends the read early, and gcount still gives its
  // true length. An empty file reaches Parse, which refuses it.
  std::string text(kMaxFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  const auto length = static_cast<std::size_t>(in.gcount());
  if (length > kMaxFileBytes) {
    error = "diagram anchors: " + file.string() + " is longer than 64 KiB";
    return std::nullopt;
  }
  text.resize(length);
  return Parse(text, error);
}

// Replaces the settings' tables and points with copies. The two picture sizes are not passed on
// here.
void DiagramAnchorTables::ApplyTo(MainStudioPanel::Settings& settings) const {
  settings.bodyAnchors = bodyAnchors;
  settings.upperBodyPoint = upperBodyPoint;
  settings.handAnchors = handAnchors;
  settings.fingertipAnchors = fingertipAnchors;
  settings.handPoint = handPoint;
}

}  // namespace appweave
