/*
 * Turns UI document text into a reusable asset of plain nodes, sheets and nested template assets,
 * then builds live elements from it on request. Load and Parse both set up a Context and hand over
 * to ParseIn, which calls itself for each Template and passes the same Context on, so the element
 * count and the stack of open files span the document and its templates. Types and template names
 * are checked while reading, where a position is known. Instantiate and CloneTree then walk the
 * stored nodes through Build without changing the asset, so one asset can be built many times.
 */
#include "platform/engine/ui/VisualTreeAsset.h"

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/ui/ControlSheets.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/UiElementFactory.h"
#include "platform/engine/ui/UiParseException.h"

namespace engine {

namespace {

// The element Instantiate returns and an Instance becomes. Its own type name lets sheets select it
// apart from a plain VisualElement.
class TemplateContainer : public VisualElement {
 public:
  std::string_view typeName() const override { return "TemplateContainer"; }
};

struct TextPosition {
  int line = 1;
  int column = 1;
};

TextPosition PositionOf(std::string_view text, std::ptrdiff_t offset) {
  TextPosition p;
  const auto end = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size())));
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

// Checks the size before reading, so an oversized file is not loaded; a file of exactly limit
// bytes passes. Binary mode keeps the bytes as stored, which the parser's offsets are counted in.
std::string ReadBounded(const std::filesystem::path& file, std::size_t limit, const std::string& where) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) {
    const std::size_t colon = where.find(':');
    throw UiParseException(where.substr(0, colon), 1, 1, "cannot read " + file.string());
  }
  if (size > limit) throw UiParseException(file.string(), 1, 1, "file larger than " + std::to_string(limit) + " bytes");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

[[noreturn]] void FailAt(const std::string& where, const std::string& message) {
  // where is "file:line:column"
  const std::size_t c2 = where.rfind(':');
  // Searching from the right keeps a colon inside the file name intact. "ui/a.xml:12:5" splits
  // into "ui/a.xml", 12 and 5. Callers must pass both numbers, or std::stoi throws its own
  // exception.
  const std::size_t c1 = where.rfind(':', c2 - 1);
  throw UiParseException(where.substr(0, c1), std::stoi(where.substr(c1 + 1, c2 - c1 - 1)),
                         std::stoi(where.substr(c2 + 1)), message);
}

}  // namespace

// Lives for one Load or Parse call. elements keeps growing across templates, while stack grows and
// shrinks with the nesting.
struct VisualTreeAsset::Context {
  std::filesystem::path folder;
  std::vector<std::filesystem::path> stack;  // documents being read (cycle check)
  std::size_t elements = 0;
};

std::filesystem::path VisualTreeAsset::ResolveInside(const std::filesystem::path& folder, std::string_view relative,
                                                     const std::string& where) {
  if (folder.empty()) FailAt(where, "no data folder to resolve \"" + std::string(relative) + "\" in");
  if (relative.empty() || relative.front() == '/' || relative.front() == '\\' ||
      relative.find(':') != std::string_view::npos || relative.find('\\') != std::string_view::npos ||
      relative.find('\0') != std::string_view::npos) {
    FailAt(where, "path \"" + std::string(relative) + "\" must be relative to the data folder");
  }
  const std::filesystem::path rel(relative);
  // Compares whole path parts, so a file named "a..b" is accepted while "a/../b" is refused, even
  // though it would end up inside.
  for (const auto& part : rel) {
    if (part == "..") FailAt(where, "path \"" + std::string(relative) + "\" leaves the data folder");
  }
  std::error_code ec;
  const auto base = std::filesystem::weakly_canonical(folder, ec);
  const auto full = std::filesystem::weakly_canonical(folder / rel, ec);
  // A symbolic link inside the folder must not lead out of it either.
  const auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (ec || b != base.end()) FailAt(where, "path \"" + std::string(relative) + "\" leaves the data folder");
  return full;
}

std::shared_ptr<VisualTreeAsset> VisualTreeAsset::Load(std::string_view path, std::filesystem::path dataFolder) {
  Context ctx;
  ctx.folder = dataFolder.empty() ? Resources::Folder() : std::move(dataFolder);
  const std::string where = std::string(path) + ":1:1";
  const auto file = ResolveInside(ctx.folder, path, where);
  const std::string text = ReadBounded(file, kMaxDocumentBytes, where);
  // The document itself goes on the stack first, so a template that refers back to it is reported
  // as a cycle.
  ctx.stack.push_back(file);
  return ParseIn(text, std::string(path), ctx);
}

std::shared_ptr<VisualTreeAsset> VisualTreeAsset::Parse(std::string_view text, std::string_view fileName,
                                                        std::filesystem::path dataFolder) {
  Context ctx;
  ctx.folder = std::move(dataFolder);
  return ParseIn(text, std::string(fileName), ctx);
}

std::shared_ptr<VisualTreeAsset> VisualTreeAsset::ParseIn(std::string_view text, const std::string& fileName, Context& ctx) {
  // Needed here too, because text given to Parse has not been through ReadBounded.
  if (text.size() > kMaxDocumentBytes) throw UiParseException(fileName, 1, 1, "document larger than 1 MiB");
  pugi::xml_document doc;
  // By default pugixml skips a DOCTYPE silently; parse_doctype keeps it as a node so the loop
  // below can refuse it. Fixing the encoding to UTF-8 avoids a conversion that would shift the
  // offsets.
  const pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
  if (!result) {
    const TextPosition p = PositionOf(text, result.offset);
    throw UiParseException(fileName, p.line, p.column, result.description());
  }
  auto whereOf = [&](const pugi::xml_node& n) {
    const TextPosition p = PositionOf(text, n.offset_debug());
    return fileName + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
  };
  for (const auto& n : doc.children()) {
    if (n.type() == pugi::node_doctype) FailAt(whereOf(n), "DOCTYPE is not allowed");
  }
  const pugi::xml_node root = doc.document_element();
  if (!root || std::string_view(root.name()) != "Document") {
    throw UiParseException(fileName, 1, 1, "the root element must be <Document>");
  }
  auto asset = std::make_shared<VisualTreeAsset>();
  std::vector<std::string> typesUsed;  // in document order, each once

  // Recursive descent over the element tree; depth and count are bounded.
  std::function<Node(const pugi::xml_node&, int)> readNode = [&](const pugi::xml_node& n, int depth) -> Node {
    const std::string where = whereOf(n);
    // Roots start at depth 1, so 64 levels are accepted and the 65th fails.
    if (depth > kMaxDepth) FailAt(where, "elements nested too deeply");
    if (++ctx.elements > kMaxElements) FailAt(where, "too many elements");
    Node node;
    node.type = n.name();
    node.where = where;
    for (const auto& a : n.attributes()) {
      // The style attribute is parsed into declarations and kept out of attributes, so the factory
      // does not see it; Build applies it separately.
      if (std::string_view(a.name()) == "style") {
        std::vector<std::string> images;
        try {
          node.inlineStyle = StyleSheetParser::ParseDeclarations(a.value(), "style", images).declarations;
        } catch (const UiParseException& e) {
          FailAt(where, std::string("bad style attribute: ") + e.what());
        }
      } else {
        node.attributes.emplace_back(a.name(), a.value());
      }
    }
    if (node.type == "Instance") {
      const char* name = n.attribute("template").value();
      // Nodes are read in document order, so a Template must stand before the Instance that uses
      // it. A missing attribute reads as an empty name, which no template can have.
      if (asset->templates.find(std::string_view(name)) == asset->templates.end()) {
        FailAt(where, std::string("unknown template \"") + name + "\"");
      }
    } else {
      UiAttributes probe(node.attributes, where);
      // The element made here is dropped at once; it only proves that the type is known, so the
      // error carries a position instead of surfacing in Build.
      if (!UiElementFactory::Make(node.type, probe)) FailAt(where, "unknown element type <" + node.type + ">");
      if (std::find(typesUsed.begin(), typesUsed.end(), node.type) == typesUsed.end()) typesUsed.push_back(node.type);
    }
    for (const auto& c : n.children()) {
      if (c.type() != pugi::node_element) continue;
      node.children.push_back(readNode(c, depth + 1));
    }
    return node;
  };

  for (const auto& n : root.children()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view name = n.name();
    const std::string where = whereOf(n);
    if (name == "Style") {
      auto sheet = ControlSheets::Load(ctx.folder, n.attribute("src").value(), where, true);
      if (std::find(asset->sheets.begin(), asset->sheets.end(), sheet) == asset->sheets.end()) {
        asset->sheets.push_back(std::move(sheet));
      }
    } else if (name == "Template") {
      const std::string templateName = n.attribute("name").value();
      if (templateName.empty()) FailAt(where, "a template needs a name");
      const auto file = ResolveInside(ctx.folder, n.attribute("src").value(), where);
      if (std::find(ctx.stack.begin(), ctx.stack.end(), file) != ctx.stack.end()) FailAt(where, "template cycle");
      // Load already holds one entry, so it allows seven templates inside one another; Parse
      // starts empty and allows eight.
      if (static_cast<int>(ctx.stack.size()) >= kMaxTemplateNesting) FailAt(where, "templates nested too deeply");
      const std::string templateText = ReadBounded(file, kMaxDocumentBytes, where);
      ctx.stack.push_back(file);
      asset->templates[templateName] = ParseIn(templateText, n.attribute("src").value(), ctx);
      // Popping lets two sibling templates use the same file without counting as a cycle.
      ctx.stack.pop_back();
    } else {
      asset->roots.push_back(readNode(n, 1));
    }
  }
  // The looks of the controls the document declares go first, so its own sheets refine them.
  if (!ctx.folder.empty()) {
    std::vector<std::shared_ptr<const StyleSheet>> controlSheets;
    for (const auto& path : ControlSheets::PathsFor(typesUsed)) {
      auto sheet = ControlSheets::Load(ctx.folder, path, fileName + ":1:1", false);
      // A sheet the document already names itself keeps its own place instead of moving to the
      // front.
      if (sheet && std::find(asset->sheets.begin(), asset->sheets.end(), sheet) == asset->sheets.end()) {
        controlSheets.push_back(std::move(sheet));
      }
    }
    asset->sheets.insert(asset->sheets.begin(), controlSheets.begin(), controlSheets.end());
  }
  return asset;
}

void VisualTreeAsset::Build(const Node& node, VisualElement& parent) const {
  const UiAttributes attributes(node.attributes, node.where);
  std::shared_ptr<VisualElement> e;
  if (node.type == "Instance") {
    const auto it = templates.find(attributes.GetString("template"));
    if (it == templates.end()) return;  // checked when read
    e = it->second->Instantiate();
    // An Instance does not go through Make, so its common attributes are applied here, to the
    // container.
    UiElementFactory::ApplyCommon(*e, attributes);
  } else {
    e = UiElementFactory::Make(node.type, attributes);
    if (!e) return;
  }
  for (const auto& d : node.inlineStyle) e->style().Set(d.property, d.value);
  // Children go in through Add, so those written inside an Instance follow the template's own
  // elements.
  for (const auto& child : node.children) Build(child, *e);
  parent.Add(std::move(e));
}

std::shared_ptr<VisualElement> VisualTreeAsset::Instantiate() const {
  auto container = std::make_shared<TemplateContainer>();
  CloneTree(*container);
  return container;
}

void VisualTreeAsset::CloneTree(VisualElement& target) const {
  for (const auto& sheet : sheets) target.AddStyleSheet(sheet);
  for (const auto& node : roots) Build(node, target);
}

}  // namespace engine
