// The credential store: memory for the run where there is no Secret Service (said once, never a
// file), and the real Secret Service of a throw-away keyring.
#include "platform/credentials/CredentialStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/base/LogCapture.h"
#include "tests/platform/credentials/ThrowAwayKeyring.h"
#include "tests/platform/engine/base/TempFolder.h"

namespace engine {
namespace {

constexpr const char* kSecret = "eyJhbGciOiJub25lIn0.c2VjcmV0LXRleHQ.sig";

// Whether any file below folder holds text.
bool AnyFileHolds(const std::filesystem::path& folder, const std::string& text) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.find(text) != std::string::npos) return true;
  }
  return false;
}

// The session bus variable, cleared for the test and put back afterwards.
class NoSessionBus {
 public:
  NoSessionBus() {
    if (const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = value;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  ~NoSessionBus() {
    if (!saved_.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
};

void ExpectOneTextPerKey() {
  EXPECT_FALSE(CredentialStore::Get("session").has_value());
  EXPECT_TRUE(CredentialStore::Set("session", "first"));
  EXPECT_TRUE(CredentialStore::Set("session", kSecret));
  EXPECT_TRUE(CredentialStore::Set("other", "kept"));
  EXPECT_EQ(CredentialStore::Get("session").value_or(""), kSecret);
  EXPECT_TRUE(CredentialStore::Delete("session"));
  EXPECT_TRUE(CredentialStore::Delete("session"));  // nothing stored any more is fine
  EXPECT_FALSE(CredentialStore::Get("session").has_value());
  EXPECT_EQ(CredentialStore::Get("other").value_or(""), "kept");
  EXPECT_TRUE(CredentialStore::Delete("other"));
}

TEST(CredentialStoreTest, WithoutASecretServiceTextsLiveInMemoryForTheRunAndThatIsSaidOnce) {
  engine::test_support::TempFolder folder;
  NoSessionBus noBus;
  CredentialStore::Reset();
  LogCapture log;
  EXPECT_EQ(CredentialStore::backend(), CredentialStore::Backend::Memory);
  ExpectOneTextPerKey();
  CredentialStore::Set("session", kSecret);
  EXPECT_EQ(log.Count(LogType::Warning), 1u);
  for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find(kSecret), std::string::npos);
  EXPECT_FALSE(AnyFileHolds(folder.path(), kSecret));

  // A new run (the choice made again) remembers nothing.
  CredentialStore::Reset();
  EXPECT_FALSE(CredentialStore::Get("session").has_value());
  CredentialStore::UseMemoryOnly();
}

TEST(CredentialStoreTest, TheThrowAwayKeyringKeepsTexts) {
  if (const auto missing = ::test_support::MissingKeyringTools()) GTEST_SKIP() << *missing;
  engine::test_support::TempFolder folder;
  const auto run = ::test_support::RunUnderThrowAwayKeyring("CredentialStoreKeyringChild.*", folder.path());
  EXPECT_EQ(run.Status, 0) << run.Output;
  EXPECT_NE(run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << run.Output;
  EXPECT_EQ(run.Output.find("SKIPPED"), std::string::npos) << run.Output;
  // The keyring file is encrypted: the text is in no file of the throw-away home.
  EXPECT_FALSE(AnyFileHolds(folder.path(), kSecret));
}

// A text stored in one session of the keyring daemon is read back by the next one (the daemon
// started afresh on the same keyring files, as after a log-in): it went to the keyring's default
// collection, not to the in-memory session collection that ends with its daemon.
TEST(CredentialStoreTest, TheKeyringKeepsTextsForTheNextDaemonSession) {
  if (const auto missing = ::test_support::MissingKeyringTools()) GTEST_SKIP() << *missing;
  engine::test_support::TempFolder folder;
  for (const char* child : {"CredentialStoreNextSessionChild.Stores", "CredentialStoreNextSessionChild.ReadsBack"}) {
    const auto run = ::test_support::RunUnderThrowAwayKeyring(child, folder.path());
    EXPECT_EQ(run.Status, 0) << child << "\n" << run.Output;
    EXPECT_NE(run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << child << "\n" << run.Output;
    EXPECT_EQ(run.Output.find("SKIPPED"), std::string::npos) << child << "\n" << run.Output;
  }
}

TEST(CredentialStoreNextSessionChild, Stores) {
  if (!::test_support::InThrowAwayKeyring()) GTEST_SKIP() << "runs inside TheKeyringKeepsTextsForTheNextDaemonSession";
  ASSERT_TRUE(::test_support::StartKeyringDaemon());
  CredentialStore::Reset();
  ASSERT_EQ(CredentialStore::backend(), CredentialStore::Backend::SecretService);
  EXPECT_TRUE(CredentialStore::Set("next-session", kSecret));
}

TEST(CredentialStoreNextSessionChild, ReadsBack) {
  if (!::test_support::InThrowAwayKeyring()) GTEST_SKIP() << "runs inside TheKeyringKeepsTextsForTheNextDaemonSession";
  ASSERT_TRUE(::test_support::StartKeyringDaemon());
  CredentialStore::Reset();
  ASSERT_EQ(CredentialStore::backend(), CredentialStore::Backend::SecretService);
  EXPECT_EQ(CredentialStore::Get("next-session").value_or(""), kSecret);
  EXPECT_TRUE(CredentialStore::Delete("next-session"));
}

TEST(CredentialStoreKeyringChild, StoresReadsAndDeletesThroughTheSecretService) {
  if (!::test_support::InThrowAwayKeyring()) GTEST_SKIP() << "runs inside TheThrowAwayKeyringKeepsTexts";
  ASSERT_TRUE(::test_support::StartKeyringDaemon());
  CredentialStore::Reset();
  ASSERT_EQ(CredentialStore::backend(), CredentialStore::Backend::SecretService);
  ExpectOneTextPerKey();
  ASSERT_TRUE(CredentialStore::Set("session", kSecret));
  // What another run of the program would read.
  CredentialStore::Reset();
  EXPECT_EQ(CredentialStore::Get("session").value_or(""), kSecret);
}

}  // namespace
}  // namespace engine
