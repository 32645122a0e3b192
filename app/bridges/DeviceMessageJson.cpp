/*
 * Converts the live-studio, glove and hand messages to JSON bytes and back. The field lists tie
 * each JSON name to a C++ member and also cover the nested types, so the engine's JsonUtility can
 * walk a whole message from its outermost type. Writing goes through Bytes, reading through Parse,
 * and the public functions add the treatment of null and empty input. No state is kept between
 * calls.
 */
#include "app/bridges/DeviceMessageJson.h"

#include <string_view>

#include "platform/engine/base/JsonUtility.h"

// The members each message type writes, by the names of its recorded form.
namespace engine {

// Specialises JsonFieldsOf for one message type. T names that type, so entries can be written as
// &T::Member, and the variadic part takes the whole list with its commas. The uses must stay
// inside namespace engine, where the template belongs, and ahead of the functions below, because a
// specialisation has to be declared before the code that first instantiates it.
#define DEVICE_JSON_FIELDS(Type, ...)                                                    \
  template <>                                                                            \
  struct JsonFieldsOf<Type> {                                                            \
    using T = Type;                                                                      \
    static constexpr auto Get() { return std::tuple{__VA_ARGS__}; }                      \
  };

// The quoted string is the name in the text and the pointer is the member it fills. Renaming the
// C++ member alone keeps old text readable; changing the string does not, because the old name is
// then unknown and the member keeps its zero value. A member added to a message needs an entry
// here to take part.
DEVICE_JSON_FIELDS(rokoko::RkvPose, JsonField("Position", &T::Position), JsonField("Rotation", &T::Rotation))
DEVICE_JSON_FIELDS(rokoko::RkvBody, JsonField("Poses", &T::Poses))
DEVICE_JSON_FIELDS(rokoko::RkvWeights, JsonField("Name", &T::Name), JsonField("Values", &T::Values))
DEVICE_JSON_FIELDS(rokoko::RkvActor, JsonField("Name", &T::Name), JsonField("Ids", &T::Ids),
                   JsonField("Flag1", &T::Flag1), JsonField("Flag2", &T::Flag2), JsonField("Flag3", &T::Flag3),
                   JsonField("Flag4", &T::Flag4), JsonField("Flag5", &T::Flag5),
                   JsonField("FirstValue", &T::FirstValue), JsonField("SecondValue", &T::SecondValue),
                   JsonField("Body", &T::Body), JsonField("Weights", &T::Weights))
DEVICE_JSON_FIELDS(rokoko::RkvJoint, JsonField("Name", &T::Name), JsonField("Index", &T::Index),
                   JsonField("Position", &T::Position), JsonField("Rotation", &T::Rotation))
DEVICE_JSON_FIELDS(rokoko::RkvNamedValues, JsonField("Names", &T::Names), JsonField("Values", &T::Values))
DEVICE_JSON_FIELDS(rokoko::RkvRig, JsonField("Name", &T::Name), JsonField("Joints", &T::Joints),
                   JsonField("Values", &T::Values))
DEVICE_JSON_FIELDS(rokoko::RkvItem, JsonField("Name", &T::Name), JsonField("Ids", &T::Ids), JsonField("Id", &T::Id),
                   JsonField("Position", &T::Position), JsonField("Rotation", &T::Rotation))
DEVICE_JSON_FIELDS(rokoko::RkvScene, JsonField("Time", &T::Time), JsonField("Actors", &T::Actors),
                   JsonField("Rigs", &T::Rigs), JsonField("Items", &T::Items))
DEVICE_JSON_FIELDS(rokoko::RkvFrame, JsonField("FirstValue", &T::FirstValue),
                   JsonField("SecondValue", &T::SecondValue), JsonField("Scene", &T::Scene))

DEVICE_JSON_FIELDS(glove::GloveVector3, JsonField("x", &T::x), JsonField("y", &T::y), JsonField("z", &T::z))
DEVICE_JSON_FIELDS(glove::GloveQuaternion, JsonField("x", &T::x), JsonField("y", &T::y), JsonField("z", &T::z),
                   JsonField("w", &T::w))
DEVICE_JSON_FIELDS(glove::GloveTransform, JsonField("Position", &T::Position), JsonField("Rotation", &T::Rotation),
                   JsonField("Scale", &T::Scale))
DEVICE_JSON_FIELDS(glove::GloveSkeletonNode, JsonField("Id", &T::Id), JsonField("Transform", &T::Transform))
DEVICE_JSON_FIELDS(glove::GloveSkeleton, JsonField("Id", &T::Id), JsonField("Nodes", &T::Nodes))
DEVICE_JSON_FIELDS(appweave::GloveFrameMessage, JsonField("Stamp", &T::Stamp), JsonField("Skeletons", &T::Skeletons))

DEVICE_JSON_FIELDS(appweave::HandRecord, JsonField("Tracked", &T::Tracked),
                   JsonField("WristRotation", &T::WristRotation), JsonField("WristValid", &T::WristValid),
                   JsonField("Position", &T::Position), JsonField("PositionValid", &T::PositionValid),
                   JsonField("JointRotations", &T::JointRotations), JsonField("JointValid", &T::JointValid))
DEVICE_JSON_FIELDS(appweave::HandFrameMessage, JsonField("Time", &T::Time), JsonField("Value", &T::Value),
                   JsonField("FirstHand", &T::FirstHand), JsonField("SecondHand", &T::SecondHand))

#undef DEVICE_JSON_FIELDS

}  // namespace engine

namespace appweave::DeviceMessageJson {
namespace {

template <class T>
std::vector<std::uint8_t> Bytes(const T& message) {
  // The copy holds the characters of the text alone, with no terminating zero, so the buffer's
  // size is the length of the JSON.
  const std::string text = engine::JsonUtility::ToJson(message);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Views the bytes as characters without copying them, so the result is valid just as long as the
// buffer behind the span.
std::string_view Text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The all-zero message for an empty buffer, else the parsed one.
template <class T>
T Parse(std::span<const std::uint8_t> bytes) {
  // The initial value matters because FromJsonOverwrite fills the message in place: a member
  // missing from the text keeps what it was given here.
  T message{};
  // Empty input must skip the parser, since empty text is not a JSON object and would throw.
  if (!bytes.empty()) engine::JsonUtility::FromJsonOverwrite(Text(bytes), message);
  return message;
}

}  // namespace

// Null becomes no bytes at all, which RkvFrameFromJsonBytes turns back into null. A frame with all
// members zero still gives the text of an object, so the two stay distinct through a round trip.
std::vector<std::uint8_t> ToJsonBytes(const std::shared_ptr<const rokoko::RkvFrame>& frame) {
  return frame ? Bytes(*frame) : std::vector<std::uint8_t>();
}
std::vector<std::uint8_t> ToJsonBytes(const GloveFrameMessage& message) { return Bytes(message); }
std::vector<std::uint8_t> ToJsonBytes(const HandFrameMessage& message) { return Bytes(message); }

std::shared_ptr<rokoko::RkvFrame> RkvFrameFromJsonBytes(std::span<const std::uint8_t> bytes) {
  // Tested ahead of Parse, which would answer an empty buffer with a zero frame and so lose the
  // null.
  if (bytes.empty()) return nullptr;
  return std::make_shared<rokoko::RkvFrame>(Parse<rokoko::RkvFrame>(bytes));
}
// A value message has no null form, so an empty buffer and an object without members, {}, both
// read back as the zero message.
GloveFrameMessage GloveFrameFromJsonBytes(std::span<const std::uint8_t> bytes) {
  return Parse<GloveFrameMessage>(bytes);
}
HandFrameMessage HandFrameFromJsonBytes(std::span<const std::uint8_t> bytes) { return Parse<HandFrameMessage>(bytes); }

}  // namespace appweave::DeviceMessageJson
