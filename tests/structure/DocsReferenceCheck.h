// The README and the reference in docs/ name files, folders, make targets, player script steps and
// command-line options in their code blocks and tables. A name that no longer exists sends a
// reader to nothing, so the check reads those two places and reports every name the tree does not
// hold. Build outputs (`build/...`), placeholders (`<...>`, `$VAR`) and globs are not checked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace appweave::test_support {

// What the documents may refer to: the tree's files, the make targets, the script steps the
// player reads and the option texts the programs parse.
struct DocsTree {
  std::filesystem::path Root;
  std::vector<std::string> MakeTargets;
  // Every source text of the programs, searched for "--option" and "step" literals.
  std::string Sources;
  // The player's script reader, searched for step names.
  std::string ScriptReader;
};

// Reads the make targets from Root/Makefile, the sources of the programs' folders and the
// player's script reader.
DocsTree ReadDocsTree(const std::filesystem::path& root);

// "line: what" for each name in the document's code blocks and table rows that the tree lacks, and
// for each link to a file (anywhere in the text) that does not exist; links resolve from the
// document's folder, `folder` below the root ("" for the root, "docs" for docs/).
std::vector<std::string> FindDeadReferences(const std::string& document, const DocsTree& tree,
                                            const std::string& folder = "");

}  // namespace appweave::test_support
