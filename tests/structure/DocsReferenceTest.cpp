// The README and docs/ name only what exists (see DocsReferenceCheck.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/structure/DocsReferenceCheck.h"

namespace appweave::test_support {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, since an ofstream makes no folders. The stream is a temporary,
// closed at the end of its statement, so the text is on disk before the next step reads it.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Plants a small tree that ReadDocsTree can read like the real one, so each expected finding
// depends on names written here alone.
class DocsReferences : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name gives each test of this fixture a folder of its own; a folder left by a run
    // that never reached TearDown is removed before planting.
    root_ = fs::temp_directory_path() / ("docs_refs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // DEMO is a variable assigned with `:=`, so its line holds a colon without naming a target;
    // the case `make DEMO` relies on that. `test-fuzz` covers a target name with a hyphen.
    Write(root_ / "Makefile", "DEMO := studio\n.PHONY: demo\ndemo: deps\n\tcmake\ntest-fuzz:\n");
    Write(root_ / "player" / "PlayerScript.cpp", "if (has(\"locate\")) {}\n");
    // The option texts the planted program knows. `--windowed` is in no planted source, so the
    // cases can use it as a dead option.
    Write(root_ / "player" / "PlayerOptions.cpp", "if (arg == \"--headless\" || arg == \"--scene\") {}\n");
    Write(root_ / "scripts" / "quickstart", "case $1 in --keep) ;; esac\n");
    // An empty file is enough: the case `app/core/Take.h:12-30` expects no finding, so the line
    // range after the name is not held against the file's length.
    Write(root_ / "app" / "core" / "Take.h", "");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(DocsReferences, ReportsEachKindOfDeadNameInCodeBlocksAndTablesOnly) {
  const DocsTree tree = ReadDocsTree(root_);
  struct Case {
    const char* name;
    std::string document;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"names that exist", "```sh\nmake demo\nmake test-fuzz\nstudio --headless\ncmake --preset release && ctest --preset release\nscripts/quickstart --keep\n```\n"
                           "| `app/core/Take.h:12-30` | `app/core/` | `{\"locate\": \"name\"}` |\n", {}},
      {"a missing make target", "```\nmake bench   # benchmarks\n```\n", {"2: the Makefile has no target bench"}},
      {"a variable is no target", "```\nmake DEMO\n```\n", {"2: the Makefile has no target DEMO"}},
      {"a missing file in a table", "| a | `app/core/Gone.h` |\n", {"1: no file or folder app/core/Gone.h"}},
      {"a missing folder in a code block", "```\nls app/gone/\n```\n", {"2: no file or folder app/gone"}},
      {"a missing option", "| `--windowed` | x |\n", {"1: no program reads the option --windowed"}},
      {"a missing script step", "| `{\"hover\": \"name\"}` | x |\n", {"1: the player reads no script step hover"}},
      {"a JSON payload after the first cell is no step", "| a | `{\"selected\": true}` |\n", {}},
      {"an option on a continued line of our program", "```\nstudio --scene S\n    [--windowed]\n```\n",
       {"3: no program reads the option --windowed"}},
      {"prose, build outputs and placeholders are not checked",
       "The file app/core/Gone.h went.\n| `build/release/studio` | `app/<name>/` | `$OUT/x` | `out/page.png` |\n", {}},
      {"links to files from the root", "See [the core](app/core/Take.h) and [x](https://example.test/y).\n"
                                       "| [gone](docs/gone.md) |\n", {"2: the link goes to no file: docs/gone.md"}},
      {"a shell comment is not checked", "```\nmake demo   # see app/gone/ and make bench\n```\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindDeadReferences(c.document, tree), c.found) << c.name;
  }
}

TEST(DocsReferencesOfTheTree, TheReadmeAndDocsNameOnlyWhatExists) {
  const fs::path root = PROJECT_SOURCE_ROOT;
  const DocsTree tree = ReadDocsTree(root);
  // With no targets read, the make commands in the documents would have nothing to be compared
  // with, so the test stops here.
  ASSERT_FALSE(tree.MakeTargets.empty());
  std::vector<fs::path> documents = {root / "README.md"};
  std::error_code error;
  // Opening with an error code makes a missing docs folder an empty range, leaving only the README
  // to check. Subfolders of docs are not entered.
  for (const auto& entry : fs::directory_iterator(root / "docs", error)) {
    if (entry.path().extension() == ".md") documents.push_back(entry.path());
  }
  for (const fs::path& document : documents) {
    std::ifstream in(document);
    std::ostringstream text;
    text << in.rdbuf();
    // Links resolve from the document's own folder. The list holds only the README and files
    // directly in docs, so these two values cover it.
    const std::string folder = document.parent_path() == root ? "" : "docs";
    const std::vector<std::string> found = FindDeadReferences(text.str(), tree, folder);
    std::string listed;
    // A finding starts with its line number, so the prefix makes it read as `README.md:12: ...`.
    for (const std::string& line : found) listed += "  " + document.filename().string() + ":" + line + "\n";
    EXPECT_TRUE(found.empty()) << document << " names what does not exist:\n" << listed;
  }
}

}  // namespace
}  // namespace appweave::test_support
