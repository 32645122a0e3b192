/*
 * Exercises JsonUtility on structs that list their members in JsonFields. Text is written from a
 * sample value and read back, or laid over an existing object with FromJsonOverwrite, and the
 * result is compared with an expected value built separately. The common rule is that a member
 * changes only when the text holds a usable value for it. Malformed text throws instead, and
 * pointer and optional members add null as a way to become empty.
 */
#include "platform/engine/base/JsonUtility.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/base/EngineException.h"

namespace engine {
namespace {

enum class Kind : int { None = 0, Body = 1, Hand = 2 };

// The initial values matter to the tests: an array element read from text starts from them, so a
// marker whose text lacks "visible" is visible.
struct Marker {
  std::string name;
  Vector3 position;
  bool visible = true;
  // The order of the fields here is the order in which they are written, which the exact text
  // comparison for Marker relies on.
  static constexpr auto JsonFields() {
    return std::tuple{JsonField("name", &Marker::name), JsonField("position", &Marker::position),
                      JsonField("visible", &Marker::visible)};
  }
  bool operator==(const Marker&) const = default;
};

// Covers the supported member kinds side by side: numbers of several widths, an enum, nested
// structs, a vector of structs, a fixed-size array and an engine type.
struct Take {
  int id = 0;
  std::string title;
  float duration = 0;
  double startedAt = 0;
  Kind kind = Kind::None;
  std::vector<Marker> markers;
  std::vector<int> frames;
  std::array<float, 3> offsets{};
  Color tint = Color(1, 1, 1, 1);
  std::int64_t bytes = 0;
  static constexpr auto JsonFields() {
    return std::tuple{JsonField("id", &Take::id),           JsonField("title", &Take::title),
                      JsonField("duration", &Take::duration), JsonField("startedAt", &Take::startedAt),
                      JsonField("kind", &Take::kind),       JsonField("markers", &Take::markers),
                      JsonField("frames", &Take::frames),   JsonField("offsets", &Take::offsets),
                      JsonField("tint", &Take::tint),       JsonField("bytes", &Take::bytes)};
  }
  // Compares all members, so a check against an expected Take also proves that the members a text
  // did not mention stayed as they were.
  bool operator==(const Take&) const = default;
};

Take SampleTake() {
  Take t;
  t.id = 7;
  t.title = "Walk \"cycle\" ✓";
  t.duration = 0.1f;
  t.startedAt = 1734430000.25;
  t.kind = Kind::Hand;
  t.markers = {{"hip", {0, 1, 0}, true}, {"toe", {0.5f, 0, -0.25f}, false}};
  t.frames = {1, 2, 3};
  t.offsets = {0.5f, -1, 2};
  t.tint = Color(0.25f, 0.5f, 0.75f, 1);
  t.bytes = 5000000000LL;
  return t;
}

TEST(JsonUtilityTest, NestedTypesWithArraysRoundTripInBothForms) {
  const Take original = SampleTake();
  for (const bool pretty : {false, true}) {
    SCOPED_TRACE(pretty ? "pretty" : "compact");
    const std::string text = JsonUtility::ToJson(original, pretty);
    EXPECT_EQ(JsonUtility::FromJson<Take>(text), original);
  }
  const std::string compact = JsonUtility::ToJson(original);
  // Declared order, shortest float text, no spaces.
  EXPECT_EQ(compact.rfind("{\"id\":7,\"title\":", 0), 0u) << compact;
  EXPECT_NE(compact.find("\"duration\":0.1,"), std::string::npos) << compact;
  // An enum is written as its number, here Hand as 2, not by name.
  EXPECT_NE(compact.find("\"kind\":2"), std::string::npos) << compact;
  // A whole-number float keeps a decimal part, so alpha is 1.0 and not 1.
  EXPECT_NE(compact.find("\"tint\":{\"r\":0.25,\"g\":0.5,\"b\":0.75,\"a\":1.0}"), std::string::npos)
      << compact;
  const std::string pretty = JsonUtility::ToJson(Marker{"a", {1, 2, 3}, true}, true);
  EXPECT_EQ(pretty,
            "{\n    \"name\": \"a\",\n    \"position\": {\n        \"x\": 1.0,\n        \"y\": 2.0,\n"
            "        \"z\": 3.0\n    },\n    \"visible\": true\n}");
}

TEST(JsonUtilityTest, OverwriteKeepsMissingMembersAndIgnoresUnknownOnes) {
  Take take = SampleTake();
  JsonUtility::FromJsonOverwrite(
      R"({"title":"renamed","unknown":{"deep":[1,2,3]},"extra":5,
          "markers":[{"name":"only","future":true}],"tint":{"g":0}})",
      take);
  // The expected value starts from the same sample, so only the three members changed below may
  // differ. The new marker takes just its name from the text; its position and visibility are the
  // defaults of Marker, not those of the old first marker "hip".
  Take expected = SampleTake();
  expected.title = "renamed";
  expected.markers = {Marker{"only", Vector3::zero, true}};  // arrays are replaced whole
  expected.tint.g = 0;                                      // nested objects are filled in
  EXPECT_EQ(take, expected);
  // The unknown members do not come back out.
  const std::string again = JsonUtility::ToJson(take);
  EXPECT_EQ(again.find("unknown"), std::string::npos);
  EXPECT_EQ(again.find("future"), std::string::npos);
}

TEST(JsonUtilityTest, ValuesOfTheWrongKindKeepTheirOldValue) {
  struct Case {
    const char* name;
    const char* json;
  };
  const Case cases[] = {
      {"string for int", R"({"id":"12"})"},
      {"fraction for int", R"({"id":1.5})"},
      {"out of range int", R"({"id":3000000000})"},
      {"number for string", R"({"title":3})"},
      {"object for array", R"({"frames":{"a":1}})"},
      {"number for bool", R"({"markers":[{"visible":1}]})"},
      {"null float", R"({"duration":null})"},
      {"huge number for int", R"({"id":1e300})"},
      {"huge negative number for int64", R"({"bytes":-1e300})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Take take = SampleTake();
    JsonUtility::FromJsonOverwrite(c.json, take);
    Take expected = SampleTake();
    // Here the array itself is valid and replaces the old markers. Only the "visible" inside it is
    // of the wrong kind, so the single new element keeps its default true and equals Marker{}.
    if (std::string(c.name) == "number for bool") expected.markers = {Marker{}};
    EXPECT_EQ(take, expected);
  }
  // A whole number written as a float is still a whole number.
  Take take;
  JsonUtility::FromJsonOverwrite(R"({"id":12.0,"bytes":-4})", take);
  EXPECT_EQ(take.id, 12);
  EXPECT_EQ(take.bytes, -4);
  // Beyond a float's range is an infinity, never an undefined conversion.
  JsonUtility::FromJsonOverwrite(R"({"duration":1e300,"startedAt":1e300})", take);
  EXPECT_TRUE(std::isinf(take.duration));
  // The same 1e300 fits in a double, so startedAt receives it exactly while duration overflows.
  EXPECT_EQ(take.startedAt, 1e300);
}

TEST(JsonUtilityTest, BadTextIsRejectedAndBlankTextChangesNothing) {
  // Three of these are valid JSON whose top level is an array, a number or a string; only an
  // object is accepted there. The last one has a complete object followed by extra text.
  for (const char* bad : {"{", "{\"id\":}", "[1,2]", "42", "\"text\"", "{\"id\":1} trailing"}) {
    SCOPED_TRACE(bad);
    Take take;
    EXPECT_THROW(JsonUtility::FromJsonOverwrite(bad, take), ArgumentException);
  }
  Take take = SampleTake();
  JsonUtility::FromJsonOverwrite("  \n", take);
  EXPECT_EQ(take, SampleTake());
  EXPECT_EQ(JsonUtility::FromJson<Take>(""), Take{});

  // Non-finite floats have no JSON form: written as null, read back as "keep".
  Marker m{"nan", {std::numeric_limits<float>::quiet_NaN(), 1, 2}, true};
  const std::string text = JsonUtility::ToJson(m);
  EXPECT_NE(text.find("\"x\":null"), std::string::npos) << text;
  Marker back = JsonUtility::FromJson<Marker>(text);
  // FromJson starts from a new Marker, so the value that null keeps is the default 0, not the NaN
  // that was written.
  EXPECT_EQ(back.position.x, 0.0f);
  EXPECT_EQ(back.position.y, 1.0f);
}

// Parts that stored text may lack: optional members.
struct Part {
  float value = 0.5f;
  static constexpr auto JsonFields() { return std::tuple{JsonField("value", &Part::value)}; }
};

// Shows the two ways a member can be empty, a null shared_ptr and an optional without a value, and
// also pointers as array elements.
struct Holder {
  std::shared_ptr<Part> part;
  std::vector<std::shared_ptr<Part>> parts;
  std::optional<std::vector<float>> curve;
  static constexpr auto JsonFields() {
    return std::tuple{JsonField("part", &Holder::part), JsonField("parts", &Holder::parts),
                      JsonField("curve", &Holder::curve)};
  }
};

TEST(JsonUtilityTest, OptionalMembersWriteNullAndReadAbsentOrNullAsEmpty) {
  Holder empty;
  // An empty vector is still a value and is written as [], unlike the two empty members, which
  // become null.
  EXPECT_EQ(JsonUtility::ToJson(empty), R"({"part":null,"parts":[],"curve":null})");

  Holder fresh = JsonUtility::FromJson<Holder>(R"({"parts":[null,{"value":2}]})");
  EXPECT_EQ(fresh.part, nullptr);
  EXPECT_FALSE(fresh.curve.has_value());
  ASSERT_EQ(fresh.parts.size(), 2u);
  // A null element keeps its slot as an empty pointer, so the later elements do not shift: the
  // value 2 stays at index 1.
  EXPECT_EQ(fresh.parts[0], nullptr);
  ASSERT_NE(fresh.parts[1], nullptr);
  EXPECT_EQ(fresh.parts[1]->value, 2.0f);

  // A present value fills the held object in place; members it lacks keep their values.
  Holder h;
  h.part = std::make_shared<Part>();
  h.part->value = 3;
  // A second owner keeps the first Part alive, so equal pointers below prove that the object was
  // reused and not freed and replaced by another one.
  const auto held = h.part;
  JsonUtility::FromJsonOverwrite(R"({"part":{},"curve":[1,2]})", h);
  EXPECT_EQ(h.part, held);
  EXPECT_EQ(h.part->value, 3.0f);
  ASSERT_TRUE(h.curve.has_value());
  EXPECT_EQ(*h.curve, (std::vector<float>{1, 2}));

  // Absent keeps, a wrong kind keeps, null empties.
  JsonUtility::FromJsonOverwrite(R"({"part":"text","curve":{}})", h);
  EXPECT_EQ(h.part, held);
  EXPECT_TRUE(h.curve.has_value());
  JsonUtility::FromJsonOverwrite(R"({"part":null,"curve":null})", h);
  EXPECT_EQ(h.part, nullptr);
  EXPECT_FALSE(h.curve.has_value());

  // An empty part is created from its constructor values before the text fills it.
  JsonUtility::FromJsonOverwrite(R"({"part":{}})", h);
  ASSERT_NE(h.part, nullptr);
  EXPECT_EQ(h.part->value, 0.5f);
}

}  // namespace
}  // namespace engine
