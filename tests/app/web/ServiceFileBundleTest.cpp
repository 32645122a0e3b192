// The diagnostics archive against the fake service: which files are fetched and in what order,
// what the archive holds, and how every failure ends the run with no archive.
#include "app/web/ServiceFileBundle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/web/FolderArchive.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/web/LocalServiceTestFixture.h"
#include "tests/platform/engine/base/TempFolder.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using fake_service::FakeServiceFile;

// Name -> content of every entry of a zip archive; fails the test when it cannot be read.
std::map<std::string, std::string> ReadArchive(const std::string& path) {
  std::map<std::string, std::string> entries;
  int error = 0;
  // The consistency check makes libzip refuse an archive whose directory and entries disagree, so
  // a damaged file fails here and not later as odd content. A failed open gives an empty map,
  // after the expectation has already failed the test.
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  EXPECT_NE(zip, nullptr) << "zip error " << error;
  if (zip == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t info;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &info);
    // The buffer gets the uncompressed size from the entry's directory record, and the read below
    // must deliver all of it, so a truncated entry fails the test.
    std::string content(static_cast<std::size_t>(info.size), '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    EXPECT_EQ(zip_fread(file, content.data(), info.size), static_cast<zip_int64_t>(info.size));
    zip_fclose(file);
    // A map keeps one content for each name, so the sizes checked by the tests count distinct
    // names.
    entries[info.name] = content;
  }
  zip_close(zip);
  return entries;
}

// Runs the bundle through the host against the fake service. Each test starts the fake before it
// calls Bundle. The temporary folder lives as long as the test, so the work folders and archives
// of several runs in one test gather there side by side.
class ServiceFileBundleTest : public test_support::LocalServiceTest {
 protected:
  // Runs one archive to its end; the result's value.
  std::optional<std::string> Bundle() {
    // The host passes its result object to the lambda, which builds the routine that will fill it.
    // RunUntil then drives the routine until the result is done; no value means that the run
    // failed.
    auto result = ServiceHost::StartFolderUpload(*host_, [this](std::shared_ptr<ServiceHost::UploadResult> r) {
      return ServiceFileBundle::Run(std::move(r), {temp_.path()});
    });
    EXPECT_TRUE(RunUntil([&] { return result->IsDone(); }));
    return result->Value();
  }
  // The run's work folder (the only one in the temporary folder).
  fs::path WorkFolder() const {
    // A directory is listed in no fixed order, so this picks a definite folder only after a single
    // run. Without any work folder the path is empty, which callers can test for.
    for (const auto& entry : fs::directory_iterator(temp_.path())) {
      if (entry.is_directory() && entry.path().filename().string().rfind(ServiceFileBundle::kWorkFolderPrefix, 0) == 0) {
        return entry.path();
      }
    }
    return {};
  }
  std::vector<std::string> Fetches() const {
    std::vector<std::string> fetched;
    for (const std::string& request : fake_->Requests()) {
      // Only requests for a single file count: the listing has no slash after "files" and does not
      // match. The 19 characters cut off are the length of "GET /service/files/", which leaves the
      // bare file name.
      if (request.rfind("GET /service/files/", 0) == 0) fetched.push_back(request.substr(19));
    }
    return fetched;
  }

  engine::test_support::TempFolder temp_;
};

TEST_F(ServiceFileBundleTest, TwelveFilesGiveAnArchiveOfTheTenNewest) {
  StartFake(30);
  engine::LogCapture log;
  // A mask of 022 would leave new files readable by everyone, so the 0600 and 0700 found below
  // must come from the code and not from the environment. The mask belongs to the whole process
  // and is put back before the first assertion that can leave the test.
  const mode_t previousMask = ::umask(022);
  const std::optional<std::string> archive = Bundle();
  ::umask(previousMask);
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0u);
  // Sort keys 12 down to 3.
  EXPECT_EQ(Fetches(), (std::vector<std::string>{"service-12.log", "service-11.log", "service-10.log",
                                                 "service-09.log", "service-08.log", "service-07.log",
                                                 "service-06.log", "service-05.log", "service-04.log",
                                                 "service-03.log"}));
  EXPECT_EQ(fs::path(*archive).parent_path(), fs::path(temp_.path()));
  struct stat archiveInfo {};
  ASSERT_EQ(::stat(archive->c_str(), &archiveInfo), 0);
  // The comparison takes in the set-id and sticky bits too, so exactly owner read and write may be
  // set.
  EXPECT_EQ(archiveInfo.st_mode & 07777, 0600u);
  const auto entries = ReadArchive(*archive);
  // Twelve files are listed and ten kept, so the two with the lowest keys are neither fetched nor
  // packed.
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries.at("service-12.log"), "log of run 12\n");
  EXPECT_EQ(entries.count("service-02.log"), 0u);

  // The work folder stays, private to this user.
  const fs::path work = WorkFolder();
  ASSERT_FALSE(work.empty());
  struct stat info {};
  ASSERT_EQ(::stat(work.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::exists(work / "service-03.log"));
}

TEST_F(ServiceFileBundleTest, EqualKeysGoByNameDescendingAndARepeatedNameReplacesItsFile) {
  fake_service::HttpServiceOptions options;
  // The listing order is b, a, c, d. The highest key puts d first, and the three files with key 5
  // follow by name from c down to a, so the listing order has no influence.
  options.Files = {{"b.log", 5, "b"}, {"a.log", 5, "a"}, {"c.log", 5, "c"}, {"d.log", 9, "d"}};
  StartFake(31, options);
  ASSERT_TRUE(Bundle().has_value());
  EXPECT_EQ(Fetches(), (std::vector<std::string>{"d.log", "c.log", "b.log", "a.log"}));

  // A reply naming the file otherwise changes nothing: the file keeps the listed name.
  fake_service::RouteScript renamed;
  renamed.What = fake_service::RouteScript::Kind::Reply;
  renamed.Body = R"({"name":"../../outside.log","content":"moved?"})";
  fake_->Script("/service/files/d.log", renamed);
  const std::optional<std::string> kept = Bundle();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(ReadArchive(*kept).at("d.log"), "moved?");
  // The work folder lies directly in the temporary folder, so two steps up from it would be the
  // temporary folder's parent. That is where the file would appear if the name in the reply were
  // used.
  EXPECT_FALSE(fs::exists(fs::path(temp_.path()).parent_path() / "outside.log"));

  // Two entries of one name: both fetched (the fake answers the first), one file.
  fake_->SetFiles({{"same.log", 2, "first"}, {"same.log", 1, "second"}});
  const std::optional<std::string> archive = Bundle();
  ASSERT_TRUE(archive.has_value());
  const auto entries = ReadArchive(*archive);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.at("same.log"), "first");
}

TEST_F(ServiceFileBundleTest, AnEmptyListingGivesAnEmptyArchive) {
  fake_service::HttpServiceOptions options;
  options.Files = {};
  StartFake(32, options);
  fake_->SetFiles({});
  const std::optional<std::string> archive = Bundle();
  ASSERT_TRUE(archive.has_value());
  EXPECT_TRUE(ReadArchive(*archive).empty());
  // A zip file without entries is just its end-of-directory record, which takes 22 bytes when it
  // has no comment.
  EXPECT_EQ(fs::file_size(*archive), 22u);
}

TEST_F(ServiceFileBundleTest, AnUnsafeNameAnywhereRefusesTheRunBeforeAnyFetch) {
  StartFake(33);
  for (const char* bad : {"../x", "logs/x.log", "x\x01.log", "C:x", ".."}) {
    SCOPED_TRACE(bad);
    // The unsafe entry is the oldest: it would not be among the ten kept.
    std::vector<FakeServiceFile> files = fake_service::FakeHttpService::DefaultFiles();
    files.push_back({bad, 0, "x"});
    fake_->SetFiles(files);
    engine::LogCapture log;
    // One bad name refuses the whole listing instead of being skipped, so the twelve good files
    // beside it give no archive either.
    EXPECT_EQ(Bundle(), std::nullopt);
    EXPECT_TRUE(Fetches().empty());
    // The failure reaches the log as a single exception, while the caller just sees a result
    // without a value.
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
  }
}

TEST_F(ServiceFileBundleTest, AFailedThirdFetchEndsTheRunAndLeavesTheFirstTwoFiles) {
  StartFake(34);
  fake_service::RouteScript failure;
  failure.What = fake_service::RouteScript::Kind::Reply;
  failure.Status = 500;
  failure.Body = "broken";
  // service-10.log is third in the fetch order, so two files are already on disk when the error
  // reply comes.
  fake_->Script("/service/files/service-10.log", failure);
  engine::LogCapture log;
  EXPECT_EQ(Bundle(), std::nullopt);
  // Files are fetched one after another and the first failure ends the run: the seven files that
  // would follow are never requested.
  EXPECT_EQ(Fetches(), (std::vector<std::string>{"service-12.log", "service-11.log", "service-10.log"}));
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
  const fs::path work = WorkFolder();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(work)) left.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"service-11.log", "service-12.log"}));
  // No archive.
  for (const auto& entry : fs::directory_iterator(temp_.path())) {
    EXPECT_NE(entry.path().extension(), ".zip") << entry.path();
  }
}

TEST_F(ServiceFileBundleTest, AMissingServiceOrADroppedRunGivesNoArchive) {
  StartFake(35);
  fake_->Stop();
  EXPECT_EQ(Bundle(), std::nullopt);

  // Dropped while the listing is in flight: the result completes with nothing at once.
  fake_service::RouteScript slow;
  slow.What = fake_service::RouteScript::Kind::Hang;
  StartFake(36);
  fake_->Script("/service/files", slow);
  auto result = std::make_shared<ServiceHost::UploadResult>();
  {
    // The routine is driven by hand here, without the host, so the test decides when it is
    // destroyed. The first MoveNext runs it up to its wait for the listing, which never arrives.
    // Leaving the block destroys the suspended routine, and that alone must complete the result,
    // or whoever waits on it would wait forever.
    engine::IEnumerator routine = ServiceFileBundle::Run(result, {temp_.path()});
    ASSERT_TRUE(routine.MoveNext());
    EXPECT_FALSE(result->IsDone());
  }
  ASSERT_TRUE(result->IsDone());
  EXPECT_EQ(result->Value(), std::nullopt);
}

TEST(ServiceFileBundleNames, UnsafeNamesAreRefused) {
  // Names made only of blanks are refused like the empty one, and so are both kinds of slash,
  // control characters including 0x7f, and the characters that Windows does not allow in file
  // names.
  for (const char* name : {"", "   ", "\t", ".", "..", "/etc/passwd", "\\share", "C:x", "a/b", "a\\b", "a\nb",
                           "a\x7f", "a*", "a?", "a\"", "a<", "a>", "a|"}) {
    EXPECT_TRUE(ServiceFileBundle::IsUnsafeName(name)) << name;
  }
  // Three dots are an ordinary name, unlike one or two. The bytes of the accented letter are
  // negative where char is signed, so a check for control characters has to compare them as
  // unsigned to let this name through.
  for (const char* name : {"service.log", "...", ".hidden", "a b.txt", "run-2024_01.log", "caf\xc3\xa9.log"}) {
    EXPECT_FALSE(ServiceFileBundle::IsUnsafeName(name)) << name;
  }
}

TEST(FolderArchiveTest, PacksRegularFilesOnlyAndNeverReplacesAnArchive) {
  engine::test_support::TempFolder temp;
  const fs::path folder = fs::path(temp.path()) / "work";
  // Three things beside a.txt must stay out of the archive: the subfolder, the file inside it, and
  // the link, whose target lies outside the packed folder.
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "a.txt") << "alpha";
  std::ofstream(folder / "sub" / "inner.txt") << "inner";
  std::ofstream(fs::path(temp.path()) / "outside.txt") << "secret";
  fs::create_symlink(fs::path(temp.path()) / "outside.txt", folder / "link.txt");
  const fs::path archive = fs::path(temp.path()) / "out.zip";
  FolderArchive::Write(folder, archive);
  const auto entries = ReadArchive(archive.string());
  EXPECT_EQ(entries, (std::map<std::string, std::string>{{"a.txt", "alpha"}}));
  // The target exists now, so the second write throws instead of overwriting, and the first
  // archive can still be read afterwards.
  EXPECT_THROW(FolderArchive::Write(folder, archive), IoError);
  EXPECT_EQ(ReadArchive(archive.string()).size(), 1u);
}

// Support archives hold logs: under the common umask 022 an archive, with files or without,
// is still readable by its owner only, and nothing of its writing is left beside it.
TEST(FolderArchiveTest, ArchivesAreOwnerOnlyUnderAWideUmask) {
  engine::test_support::TempFolder temp;
  const fs::path full = fs::path(temp.path()) / "full";
  const fs::path empty = fs::path(temp.path()) / "empty";
  fs::create_directories(full);
  fs::create_directories(empty);
  std::ofstream(full / "service.log") << "log";
  // With this mask a file created with default permissions would come out as 0644, so the 0600
  // below shows that the archive's mode is set explicitly.
  const mode_t previous = ::umask(022);
  FolderArchive::Write(full, fs::path(temp.path()) / "full.zip");
  FolderArchive::Write(empty, fs::path(temp.path()) / "empty.zip");
  ::umask(previous);
  for (const char* name : {"full.zip", "empty.zip"}) {
    struct stat info {};
    ASSERT_EQ(::stat((fs::path(temp.path()) / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 07777, 0600u) << name;
  }
  EXPECT_EQ(ReadArchive((fs::path(temp.path()) / "full.zip").string()).at("service.log"), "log");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(temp.path())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"empty", "empty.zip", "full", "full.zip"}));
}

}  // namespace
}  // namespace appweave
