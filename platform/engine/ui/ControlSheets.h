#pragma once
// The sheets that come with the controls, so a document names its controls and never has to
// remember their looks: sheets every document gets at its root, sheets a document gets when it
// declares an element of a type, and sheets a control built in code attaches to its own element
// by a control key. A document's own <Style> sheets come after these, so they refine the common
// look. Paths are relative to the data folder, as <Style src> paths are.
//
// A sheet file is read once per version (its size and write time) and the one parsed sheet is
// shared by every document that gets it, so a sheet reached through several nested documents
// applies once, at its outermost place (StyleResolver skips it further in).
//
// Registration happens at start-up (main thread); loading is safe from any thread.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ui/StyleSheet.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {

class ControlSheets {
 public:
  ControlSheets() = delete;

  // A sheet every document gets, in registration order (a path registered twice counts once).
  static void RegisterForEveryDocument(std::string path);
  // A sheet a document gets when it declares an element of typeName, or a control built in code
  // attaches with Attach(element, typeName).
  static void Register(std::string typeName, std::string path);
  // Forgets every registration (tests).
  static void Clear();

  // The paths for a document declaring these element types: every document's first, then each
  // type's in the order the types are given, each path once.
  static std::vector<std::string> PathsFor(const std::vector<std::string>& typeNames);

  // The shared sheet at path inside folder. A missing file throws UiParseException (at where)
  // when required, else gives nullptr with a logged warning. A path that leaves the folder, a
  // file over the sheet limit or a sheet that does not parse always throw.
  static std::shared_ptr<const StyleSheet> Load(const std::filesystem::path& folder, std::string_view path,
                                                const std::string& where, bool required);

  // Attaches the sheets registered for key to element (each once however often it is called),
  // read from the resources folder: a control that builds its elements in code pulls in its own
  // look this way.
  static void Attach(VisualElement& element, std::string_view key);
};

}  // namespace engine
