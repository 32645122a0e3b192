/*
 * Checks the rules that turn user text and stored paths into names and locations on disk. The
 * plain tests work on strings alone: unique names, relative paths, name validation and safe file
 * names. The ResolveRelativeTest cases use a real folder tree with symbolic links, because an
 * escape through a link cannot be seen in the text of a path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/CoreTexts.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using test_support::CoreTest;

TEST(StoragePathsTest, UniqueNamesCountFromTheGivenName) {
  EXPECT_EQ(StoragePaths::MakeUniqueName("Walk", {}), "Walk");
  EXPECT_EQ(StoragePaths::MakeUniqueName("Walk", {"Walk"}), "Walk (1)");
  EXPECT_EQ(StoragePaths::MakeUniqueName("Walk", {"Walk", "Walk (1)"}), "Walk (2)");
  // A counter already in the name is not parsed: a taken "Walk (1)" gives "Walk (1) (1)" and not
  // "Walk (2)".
  EXPECT_EQ(StoragePaths::MakeUniqueName("Walk (1)", {"Walk (1)"}), "Walk (1) (1)");
  EXPECT_EQ(StoragePaths::MakeUniqueName("walk", {"Walk"}), "walk");  // case-sensitive
}

TEST(StoragePathsTest, RelativePathsUseForwardSlashes) {
  EXPECT_EQ(StoragePaths::MakeRelative("/data/ws", "/data/ws/takes/Walk/ObjsFrame.packets.bin"),
            "takes/Walk/ObjsFrame.packets.bin");
  EXPECT_EQ(StoragePaths::MakeRelative("/data/ws/", "/data/ws/a"), "a");
  EXPECT_EQ(StoragePaths::FlattenPath("a/b/c"), "a_b_c");
  const std::string stamp = StoragePaths::MakeTimeStamp();
  // The text depends on the clock, so the length is what can be compared: 2 + 4 + 1 + 6
  // characters.
  EXPECT_EQ(stamp.size(), 13u) << stamp;  // yy + mmdd-HHMMSS
}

TEST(StoragePathsTest, NameValidationAppliesItsChecksInOrder) {
  struct Case {
    const char* name;
    std::string_view message;
  };
  // An empty message means the name is accepted. Three spaces count as missing although they also
  // end badly, which fixes the order of those checks. "bad\xC3" ends in the first byte of an
  // unfinished UTF-8 sequence. Reserved names match in lower case and with an extension, yet
  // "Konsole" passes.
  const Case cases[] = {
      {"", CoreTexts::kNameMissing},          {"   ", CoreTexts::kNameMissing},
      {"a\tb", CoreTexts::kNameInvalidChars}, {"a/b", CoreTexts::kNameInvalidChars},
      {"a:b", CoreTexts::kNameInvalidChars},  {"bad\xC3", CoreTexts::kNameInvalidChars},
      {"take.", CoreTexts::kNameBadEnding},   {"take ", CoreTexts::kNameBadEnding},
      {"CON", CoreTexts::kNameReserved},      {"con .txt", CoreTexts::kNameReserved},
      {"lpt1.anim", CoreTexts::kNameReserved}, {"Walk 2", ""},
      {"Konsole", ""},                        {"Tänzer", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StoragePaths::ValidateName(c.name), std::string(c.message));
  }
  EXPECT_FALSE(StoragePaths::IsValidNameChar(U'\u0085'));  // a C1 control character
  EXPECT_TRUE(StoragePaths::IsValidNameChar(U'é'));
}

TEST(StoragePathsTest, SafeFileNamesFlattenEverythingThatCouldLeaveAFolder) {
  // A slash becomes an underscore and so does a dot followed by another dot, so "../" turns into
  // "_._". A dot left at the end is dropped, which is why ".." gives just "_".
  const std::pair<const char*, const char*> cases[] = {
      {"Hero", "Hero"},           {"../../etc/passwd", "_.__._etc_passwd"},
      {"a\\b", "a_b"},            {"..", "_"},
      {"bad\nname", "bad_name"},  {"CON", "_CON"},
      {"aux.tqav", "_aux.tqav"},  {"dots...", "dots__"},
      {"", "avatar"},             {"Tänzer", "Tänzer"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    const std::string safe = StoragePaths::ToSafeFileName(in);
    EXPECT_EQ(safe, out);
    EXPECT_EQ(safe.find('/'), std::string::npos);
    EXPECT_EQ(safe.find(".."), std::string::npos);
  }
}

class ResolveRelativeTest : public CoreTest {};

TEST_F(ResolveRelativeTest, BothSlashesResolveAlikeAndEscapesAreRefused) {
  const std::string root = Folder() + "/ws";
  fs::create_directories(root + "/takes/Walk");
  // a.bin is not created anywhere, so resolving must not require the file to exist.
  EXPECT_EQ(StoragePaths::ResolveRelative(root, "takes/Walk/a.bin"), root + "/takes/Walk/a.bin");
  EXPECT_EQ(StoragePaths::ResolveRelative(root, "takes\\Walk\\a.bin"), root + "/takes/Walk/a.bin");
  // "takes/../../x" goes down one level and up two, so it ends outside the root despite its
  // harmless start.
  for (const char* bad : {"../x", "takes/../../x", "/etc/passwd", "\\etc\\passwd", "takes\\..\\..\\x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(StoragePaths::ResolveRelative(root, bad), InvalidDataError);
  }
  // A link inside the workspace that leads out of it is refused too.
  fs::create_directories(Folder() + "/outside");
  fs::create_directory_symlink(Folder() + "/outside", root + "/takes/link");
  // The path text holds no "..", so the refusal depends on following the link on disk.
  EXPECT_THROW(StoragePaths::ResolveRelative(root, "takes/link/file.bin"), InvalidDataError);
}

TEST_F(ResolveRelativeTest, DeletePathsDeletesOnlyInsideTheWorkspace) {
  Workspace ws;
  ws.Root = Folder() + "/ws";
  fs::create_directories(ws.Root + "/takes/A/sub");
  test_support::WriteFile(ws.Root + "/takes/A/sub/f.bin", "x");
  test_support::WriteFile(ws.Root + "/takes/b.bin", "y");
  test_support::WriteFile(Folder() + "/outside/keep.bin", "z");
  fs::create_directory_symlink(Folder() + "/outside", ws.Root + "/takes/link");

  const auto failures = StoragePaths::DeletePaths(
      ws, {ws.Root + "/takes/A", ws.Root + "/takes/b.bin", ws.Root + "/takes/missing.bin",
           Folder() + "/outside/keep.bin", ws.Root + "/takes/link", ws.Root});
  // Of the six paths, the folder, the file and the link are deleted and the missing file counts as
  // no failure. The outside file and the root itself are refused, reported in the order given, and
  // a refusal does not stop the paths after it.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].first, Folder() + "/outside/keep.bin");
  EXPECT_EQ(failures[1].first, ws.Root);
  EXPECT_FALSE(fs::exists(ws.Root + "/takes/A"));
  EXPECT_FALSE(fs::exists(ws.Root + "/takes/b.bin"));
  // symlink_status looks at the link itself; a plain exists would follow it to the folder outside.
  EXPECT_FALSE(fs::exists(fs::symlink_status(ws.Root + "/takes/link")));  // the link itself went
  EXPECT_TRUE(fs::exists(Folder() + "/outside/keep.bin"));                 // its target did not
}

}  // namespace
}  // namespace appweave
