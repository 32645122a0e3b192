/*
 * Checks the typed wrappers over the preference store from both sides: some steps write raw
 * entries through PlayerPrefs and read them back through a wrapper, others set a value through the
 * wrapper and inspect the raw entry. A wrapper is built from a key and a default, while the stored
 * state lives in PlayerPrefs, which the tests share. For that reason the fixture empties the store
 * around each test, and the table loops clear their key before each row.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "app/foundation/JsonStoredValue.h"
#include "app/foundation/StoredColor.h"
#include "app/foundation/StoredValue.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/PlayerPrefs.h"
#include "tests/app/foundation/PacketStoreTestSupport.h"

namespace appweave {
namespace {

// Keeps the preference store in a scratch folder, empty at the start of each test.
class StoredValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("STUDIO_PERSISTENT_DATA_PATH", folder_.Path().c_str(), 1);
    // Reload has to follow setenv, so that the store is read from the scratch folder and not from
    // wherever it pointed before.
    engine::PlayerPrefs::Reload();
    engine::PlayerPrefs::DeleteAll();
  }
  // Runs while folder_ still exists, since gtest destroys the fixture's members only after
  // TearDown.
  void TearDown() override { engine::PlayerPrefs::DeleteAll(); }

  test_support::ScratchFolder folder_;
};

TEST_F(StoredValueTest, BooleansAreStoredInvertedAndAnyOtherIntegerReadsFalse) {
  struct Case {
    const char* name;
    bool defaultValue;
    std::optional<int> stored;  // none: key absent
    bool expected;
  };
  // In the stored rows the default is the opposite of the expected result, so a read that wrongly
  // fell back to the default would fail.
  const Case cases[] = {
      {"stored 0", false, 0, true},
      {"stored 1", true, 1, false},
      {"stored 7", true, 7, false},
      {"stored -1", true, -1, false},
      {"absent, default true", true, std::nullopt, true},
      {"absent, default false", false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::PlayerPrefs::DeleteAll();
    // Rows without a stored integer skip this, which leaves the key missing and lets the default
    // decide.
    if (c.stored) engine::PlayerPrefs::SetInt("flag", *c.stored);
    const StoredBool flag("flag", c.defaultValue);
    EXPECT_EQ(flag.Get(), c.expected);
  }
  const StoredBool flag("flag", false);
  flag.Set(true);
  // The fallback 99 tells a missing key apart from a stored 0 or 1.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("flag", 99), 0);
  flag.Set(false);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("flag", 99), 1);
  // The raw entry is 1 here, so the text comes from the logical value and not from the stored
  // integer.
  EXPECT_EQ(flag.ToString(), "False");
}

TEST_F(StoredValueTest, TypedValuesRoundTripAndFallBackToTheirDefaults) {
  const StoredInt count("count");
  const StoredString host("host", "127.0.0.1");
  // 1.25 and 0.5 are exact in binary, which is why plain equality is enough for the floats.
  const StoredFloat scale("scale", 1.25f);
  EXPECT_EQ(count.Get(), 0);
  EXPECT_EQ(host.Get(), "127.0.0.1");
  EXPECT_EQ(scale.Get(), 1.25f);
  // Reading the default above must not have written it to the store.
  EXPECT_FALSE(host.HasKey());

  count.Set(-42);
  host.Set("studio.local");
  scale.Set(0.5f);
  EXPECT_EQ(count.Get(), -42);
  EXPECT_EQ(host.Get(), "studio.local");
  EXPECT_EQ(scale.Get(), 0.5f);
  EXPECT_EQ(count.ToString(), "-42");
  EXPECT_EQ(scale.ToString(), "0.5");
  EXPECT_TRUE(host.HasKey());

  host.Delete();
  EXPECT_FALSE(host.HasKey());
  EXPECT_EQ(host.Get(), "127.0.0.1");

  // Each read goes to the store: a change made behind the value's back is seen.
  engine::PlayerPrefs::SetInt("count", 5);
  EXPECT_EQ(count.Get(), 5);
}

TEST_F(StoredValueTest, ColoursAreStoredAsCompactJson) {
  const StoredColor accent("accent");
  const engine::Color white = accent.Get();
  EXPECT_EQ(white.r, 1.0f);
  EXPECT_EQ(white.g, 1.0f);
  EXPECT_EQ(white.b, 1.0f);
  EXPECT_EQ(white.a, 1.0f);

  // Channels that are binary fractions keep the expected JSON short and exact.
  accent.Set(engine::Color(0.25f, 0.5f, 0.75f, 0.125f));
  EXPECT_EQ(engine::PlayerPrefs::GetString("accent"),
            "{\"r\":0.25,\"g\":0.5,\"b\":0.75,\"a\":0.125}");
  const engine::Color back = accent.Get();
  EXPECT_EQ(back.g, 0.5f);
  EXPECT_EQ(back.a, 0.125f);

  engine::PlayerPrefs::SetString("accent", "not json");
  EXPECT_THROW(accent.Get(), engine::ArgumentException);
  // A failed read leaves the unreadable text in place instead of replacing it with the default.
  EXPECT_EQ(engine::PlayerPrefs::GetString("accent"), "not json");
}

TEST_F(StoredValueTest, JsonValuesFallBackToTheDefaultUnlessTheirMemberIsStored) {
  const std::vector<std::string> fallback = {"a", "b"};
  const JsonStoredValue<std::vector<std::string>> recent("recent", fallback);
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // none: key absent
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"absent", std::nullopt, fallback},
      {"empty text", "", fallback},
      {"object without the member", "{\"other\": [\"x\"]}", fallback},
      {"stored member", "{\"value\": [\"x\", \"y\", \"z\"]}", {"x", "y", "z"}},
      {"stored empty array", "{\"value\": []}", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the text of the previous row, without which an absent row could read old data.
    recent.Delete();
    if (c.stored) engine::PlayerPrefs::SetString("recent", *c.stored);
    EXPECT_EQ(recent.Get(), c.expected);
  }

  recent.Set({"one", "two \"quoted\""});
  // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(recent.Get(), (std::vector<std::string>{"one", "two \"quoted\""}));
  EXPECT_NE(recent.GetStoredText().find("\n"), std::string::npos);  // pretty-printed
  EXPECT_NE(recent.GetStoredText().find("\"value\""), std::string::npos);

  const JsonStoredValue<int> number("number", 7);
  EXPECT_EQ(number.Get(), 7);
  number.Set(-3);
  EXPECT_EQ(number.Get(), -3);
  number.Delete();
  EXPECT_FALSE(number.HasKey());
  EXPECT_EQ(number.Get(), 7);

  // Malformed text throws, unlike empty text, which counts as nothing stored.
  engine::PlayerPrefs::SetString("number", "{broken");
  EXPECT_THROW(number.Get(), engine::ArgumentException);
}

}  // namespace
}  // namespace appweave
