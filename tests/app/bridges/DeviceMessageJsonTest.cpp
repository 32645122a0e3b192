// The JSON forms of the device messages: every part of each message survives the text, an empty
// buffer stands for no message, and text that is not a JSON object is refused.
#include "app/bridges/DeviceMessageJson.h"

#include <gtest/gtest.h>

#include <string>

#include "app/bridges/GloveBridge.h"
#include "app/bridges/HandBridge.h"
#include "app/bridges/Rkv4Codec.h"
#include "app/bridges/RokokoBridge.h"
#include "platform/engine/base/EngineException.h"
#include "tests/app/bridges/DeviceTestSupport.h"

namespace appweave {
namespace {

std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::vector<std::uint8_t> AsBytes(std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

TEST(DeviceMessageJsonTest, EveryMessageKindSurvivesItsJsonText) {
  const auto frame = test_support::RichRkvFrame();
  const auto frameJson = RokokoBridge::ToJsonBytes(frame);
  const std::string text = AsText(frameJson);
  EXPECT_EQ(text.rfind(R"({"FirstValue":60.0,"SecondValue":-2.0,"Scene":{"Time":1.5,"Actors":[{"Name":"actor")", 0), 0u)
      << text.substr(0, 120);
  EXPECT_NE(text.find(R"("Rigs":[{"Name":"rig")"), std::string::npos);
  EXPECT_NE(text.find(R"("Names":["a",null])"), std::string::npos);  // a null name stays null
  const auto back = RokokoBridge::FromJsonBytes(frameJson);
  ASSERT_TRUE(back);
  // The binary record covers every member, null entries included.
  EXPECT_EQ(Rkv4Codec::Encode(std::shared_ptr<const rokoko::RkvFrame>(back)),
            Rkv4Codec::Encode(std::shared_ptr<const rokoko::RkvFrame>(frame)));

  const GloveFrameMessage glove = test_support::SampleGloveMessage();  // stamp of all ones
  EXPECT_EQ(GloveBridge::FromJsonBytes(GloveBridge::ToJsonBytes(glove)), glove);
  const HandFrameMessage hand = test_support::SampleHandMessage(12.25, 0.5f);
  EXPECT_EQ(HandBridge::FromJsonBytes(HandBridge::ToJsonBytes(hand)), hand);
  HandFrameMessage untracked;  // null joint arrays
  EXPECT_EQ(HandBridge::FromJsonBytes(HandBridge::ToJsonBytes(untracked)), untracked);
}

TEST(DeviceMessageJsonTest, AnEmptyBufferIsNoMessageAndTextThatIsNotAnObjectIsRefused) {
  EXPECT_TRUE(RokokoBridge::ToJsonBytes(nullptr).empty());
  EXPECT_EQ(RokokoBridge::FromJsonBytes({}), nullptr);
  EXPECT_EQ(GloveBridge::FromJsonBytes({}), GloveFrameMessage{});
  EXPECT_EQ(HandBridge::FromJsonBytes({}), HandFrameMessage{});

  for (const char* bad : {"not json", "[1, 2]", "{\"Stamp\": ", "\xff\xfe"}) {
    EXPECT_THROW(GloveBridge::FromJsonBytes(AsBytes(bad)), engine::ArgumentException) << bad;
  }
  // Members missing from the text keep their zero values; those of the wrong kind too.
  const HandFrameMessage partial = HandBridge::FromJsonBytes(AsBytes(R"({"Time": 2.5, "Value": "yaw"})"));
  EXPECT_EQ(partial.Time, 2.5);
  EXPECT_EQ(partial.Value, 0.0f);
  EXPECT_FALSE(partial.FirstHand.JointRotations.has_value());
}

}  // namespace
}  // namespace appweave
