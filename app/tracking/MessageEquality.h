// Content equality of the tracking link's protocol messages for value watchers: a watched
// message (or a pointer to one) counts as changed only when its content differs, compared field by
// field with protobuf's MessageDifferencer. A watcher's last value is held by the watcher (a
// shared pointer keeps the message alive), so comparing against it is always safe.
//
// Include this header wherever a value watcher may see a protocol message, before the watcher's
// type is used: without it a pointer to a message compares by identity, and a message received
// again with the same content would count as a change.
#pragma once

#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>

#include <type_traits>

#include "app/foundation/WatchEquality.h"

namespace appweave {

template <typename M>
concept ProtocolMessage = std::is_base_of_v<google::protobuf::Message, std::remove_const_t<M>>;

// Same message type and the same fields set to the same values.
inline bool MessagesEqual(const google::protobuf::Message& a, const google::protobuf::Message& b) {
  return google::protobuf::util::MessageDifferencer::Equals(a, b);
}

template <ProtocolMessage M>
inline constexpr bool kWatchByValue<M> = true;

template <ProtocolMessage M>
struct WatchEquality<M> {
  static bool Equals(const M& a, const M& b) { return MessagesEqual(a, b); }
};

}  // namespace appweave
