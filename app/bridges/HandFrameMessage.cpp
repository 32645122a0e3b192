/*
 * Converts between the controller's output frame and the recorded message, copying scalars
 * directly and joint arrays by length. The way out fills both joint arrays, while the way back
 * also accepts null, short or long ones. A message read with null arrays therefore does not
 * compare equal after a trip through ToOutput and FromOutput.
 */
#include "app/bridges/HandFrameMessage.h"

#include <algorithm>

namespace appweave {
namespace {

HandRecord FromHand(const HandOutput& hand) {
  HandRecord record;
  record.Tracked = hand.Tracked;
  record.WristRotation = hand.WristRotation;
  record.WristValid = hand.WristValid;
  record.Position = hand.Position;
  record.PositionValid = hand.PositionValid;
  record.JointRotations.emplace(hand.JointRotations.begin(), hand.JointRotations.end());
  record.JointValid.emplace(hand.JointValid.begin(), hand.JointValid.end());
  return record;
}

HandOutput ToHand(const HandRecord& record) {
  HandOutput hand;
  hand.Tracked = record.Tracked;
  hand.WristRotation = record.WristRotation;
  hand.WristValid = record.WristValid;
  hand.Position = record.Position;
  hand.PositionValid = record.PositionValid;
  // A null array leaves the joints as HandOutput initialises them.
  if (record.JointRotations) {
    // The smaller length guards both ends: 20 recorded joints fill the 16 places and lose 4, while
    // 10 fill the first 10 and leave 6 at their defaults.
    const std::size_t n = std::min(record.JointRotations->size(), hand.JointRotations.size());
    std::copy_n(record.JointRotations->begin(), n, hand.JointRotations.begin());
  }
  if (record.JointValid) {
    const std::size_t n = std::min(record.JointValid->size(), hand.JointValid.size());
    std::copy_n(record.JointValid->begin(), n, hand.JointValid.begin());
  }
  return hand;
}

}  // namespace

HandFrameMessage HandFrameMessage::FromOutput(const HandOutputFrame& frame) {
  HandFrameMessage message;
  message.Time = frame.Timestamp;
  message.Value = frame.Yaw;
  message.FirstHand = FromHand(frame.First);
  message.SecondHand = FromHand(frame.Second);
  return message;
}

HandOutputFrame HandFrameMessage::ToOutput() const {
  HandOutputFrame frame;
  frame.Timestamp = Time;
  frame.Yaw = Value;
  frame.First = ToHand(FirstHand);
  frame.Second = ToHand(SecondHand);
  return frame;
}

}  // namespace appweave
