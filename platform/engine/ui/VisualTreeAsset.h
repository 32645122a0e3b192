#pragma once
// A UI document read from our XML form (see the README): elements by registered type name with
// their attributes and inline styles, sheet references (<Style src=...>), templates
// (<Template name=... src=...>) and their instances (<Instance template=...>). Referenced
// files resolve only inside the data folder (no absolute path, no ".."); DOCTYPE is refused,
// depth, element count, file size and template nesting are bounded, template cycles are
// errors. Every error is a UiParseException with file:line:column.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/ui/StyleSheet.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {

class VisualTreeAsset {
 public:
  static constexpr std::size_t kMaxDocumentBytes = 1u << 20;
  static constexpr int kMaxDepth = 64;
  static constexpr std::size_t kMaxElements = 20000;
  static constexpr int kMaxTemplateNesting = 8;

  struct Node {
    std::string type;  // registered element type, or "Instance"
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<StyleDeclaration> inlineStyle;
    std::string where;  // file:line:column
    std::vector<Node> children;
  };

  // Reads the document at path (relative to dataFolder; the resources folder when empty).
  static std::shared_ptr<VisualTreeAsset> Load(std::string_view path, std::filesystem::path dataFolder = {});
  // Reads a document from text; references resolve in dataFolder (none allowed when empty).
  static std::shared_ptr<VisualTreeAsset> Parse(std::string_view text, std::string_view fileName,
                                                std::filesystem::path dataFolder = {});
  // The file under folder that relative names; throws UiParseException (at where) when it
  // leaves the folder or is absolute.
  static std::filesystem::path ResolveInside(const std::filesystem::path& folder, std::string_view relative,
                                             const std::string& where);

  // A new container holding the document's elements, with its sheets attached.
  std::shared_ptr<VisualElement> Instantiate() const;
  // Adds the document's elements and sheets to target.
  void CloneTree(VisualElement& target) const;

  std::vector<std::shared_ptr<const StyleSheet>> sheets;
  std::map<std::string, std::shared_ptr<const VisualTreeAsset>, std::less<>> templates;
  std::vector<Node> roots;

 private:
  struct Context;
  static std::shared_ptr<VisualTreeAsset> ParseIn(std::string_view text, const std::string& fileName, Context& ctx);
  void Build(const Node& node, VisualElement& parent) const;
};

}  // namespace engine
