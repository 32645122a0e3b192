// The fixed texts of the OSC streamer: failure reports, refusals and the status lines' words.
// Receivers never see them; the user does (notices, status panel, logs).
#pragma once

#include <string_view>

namespace appweave::OscStreamerTexts {

// ---- failure report ----
inline constexpr std::string_view kNoticePrefix = "OSC streaming stopped: ";
inline constexpr std::string_view kBadHost = "The target host is not a valid IPv4 address";
// UDP port numbers have 16 bits, which sets the upper limit, and 0 does not name a port that can
// be sent to.
inline constexpr std::string_view kBadPort = "The target port must lie between 1 and 65535";
inline constexpr std::string_view kMessageTooLong = "A datagram was too long for the network (message too long)";
inline constexpr std::string_view kSocketFailed = "The network refused the OSC datagram";
// Also the status panel's text for a stored exception that does not derive from std::exception and
// so has no message to show.
inline constexpr std::string_view kGeneric = "Streaming failed unexpectedly";
// {0} is the port and {1} the reason; the numbers must stay when the wording changes.
inline constexpr std::string_view kRemotePortBusy = "The remote-control port {0} cannot be opened: {1}";
// Logged only: the port is this studio's own (another page's stream still holds it).
inline constexpr std::string_view kRemotePortHeldHere =
    "The remote-control port {0} is held by this studio's other stream; opening it once that ends";
inline constexpr std::string_view kRemotePortOpen = "The remote-control port {0} is open now";

// ---- refusals of a frame ----
inline constexpr std::string_view kForeignSnapshot = "The frame snapshot was not made for the OSC streamer";
inline constexpr std::string_view kNeedsSolvedAvatar = "Solved bone poses need a solved avatar as source";
// Starts with a space because the format's display name is put directly in front of it.
inline constexpr std::string_view kUnsupportedSource = " cannot stream this source";
inline constexpr std::string_view kEmptyBoneName = "Bone {0} has no name";
// The quotes are part of the text, so the bone name is filled in without any.
inline constexpr std::string_view kNulInBoneName = "Bone name \"{0}\" contains a NUL character";
inline constexpr std::string_view kDuplicateBoneName = "Bone name \"{0}\" occurs twice";
inline constexpr std::string_view kBadBoneTransform = "Bone {0} has a non-finite or degenerate transform";
inline constexpr std::string_view kPacketNames = "The skeleton packet needs 1 to 300 bones with distinct, valid names";
// 65507 bytes is the most a UDP datagram can carry over IPv4: 65535 less 20 bytes of IP header and
// 8 bytes of UDP header.
inline constexpr std::string_view kPacketTooLarge = "The skeleton packet would exceed 65507 bytes";
// Starts with a colon, so it has to follow a name and does not stand alone.
inline constexpr std::string_view kLayoutRefused = ": the skeleton name or bone count is out of range";
inline constexpr std::string_view kLayoutBoneTooLarge = "Bone \"{0}\" does not fit one message of {1}";
inline constexpr std::string_view kDuplicateChannel = "Bone \"{0}\" gives the same channel address as another bone";
inline constexpr std::string_view kSpineMissing = "The avatar's spine bones are not mapped";
inline constexpr std::string_view kSpineBroken = "The avatar's spine chain does not reach the hips";
inline constexpr std::string_view kBranchBroken = "The avatar's chest branch does not reach the spine";

// ---- remote-control input ----
inline constexpr std::string_view kStatusTags = "Remote status: expected int, int, int, int, float";
inline constexpr std::string_view kStatusValues = "Remote status: a value is out of range";
inline constexpr std::string_view kHeartbeatTags = "Remote heartbeat: expected string, int";
inline constexpr std::string_view kHeartbeatValues = "Remote heartbeat: a value is out of range";
inline constexpr std::string_view kReplyTags = "Peer reply: unexpected argument types";
inline constexpr std::string_view kReplyValues = "Peer reply: a value is out of range";
// The trailing space leaves room for the sender to be added after it.
inline constexpr std::string_view kDroppedSource = "OSC input: dropped a message from an unexpected sender ";

// ---- status text ----
inline constexpr std::string_view kColorGood = "#4CAF50";
inline constexpr std::string_view kColorBad = "#F44336";
// Marks what is merely absent, as opposed to wrong: dashes without a reading, streaming that is
// off, and "no answer" while nothing runs.
inline constexpr std::string_view kColorNeutral = "#9E9E9E";
inline constexpr std::string_view kColorNotice = "#FFC107";
// Its color carries the meaning: gray for no reading, red for a reading that is outdated or
// failed. Format 2 also compares its progress text with the red form, so the dash is more than
// decoration there.
inline constexpr std::string_view kDash = "-";
inline constexpr std::string_view kGoodWord = "receiving";
inline constexpr std::string_view kBadWord = "no answer";
inline constexpr std::string_view kStreamingLabel = "Streaming: ";
inline constexpr std::string_view kStreamingOn = "on";
inline constexpr std::string_view kStreamingOff = "off";
inline constexpr std::string_view kFormatSeparator = " | ";
inline constexpr std::string_view kErrorPrefix = "Error: ";
inline constexpr std::string_view kSkeletonLabel = "Skeleton: ";
// Carries its own comma and spaces, as do the other labels placed mid-line, because the pieces are
// joined without separators.
inline constexpr std::string_view kBonesLabel = ", bones: ";
// Shown for formats 4, 5 and 9 while no stream is active; formats 3 and 10 have texts of their
// own.
inline constexpr std::string_view kNoticeFormats459 = "Waiting for a tracked avatar to stream";
inline constexpr std::string_view kNoticeFormat10 = "Solved bone poses need a solved avatar";
inline constexpr std::string_view kFormat3Line = "Protocol bones of the posed character";
inline constexpr std::string_view kFormat10Line = "Streaming the solved avatar's own bones";
// Appears for format 5 only, and only if the snapshot's source kind is 1.
inline constexpr std::string_view kFormat5SolvedLine = "Protocol bones mapped from the solved avatar";
inline constexpr std::string_view kCompanionFlagged = "The companion reports a problem on port {0}";
inline constexpr std::string_view kRateLabel = "Rate: ";
inline constexpr std::string_view kRateSecond = ", second: ";
// Used by formats 2 and 8, which show three rates; the line of format 0 stops after the second.
inline constexpr std::string_view kRateThird = ", source: ";
inline constexpr std::string_view kRateEnd = "";
inline constexpr std::string_view kPeerLabel = "Receiver skeleton: ";
// Opens the bracket that kPeerEnd closes: a skeleton named "Hero" with 23 bones reads "Receiver
// skeleton: Hero (23 bones)". Change the two together.
inline constexpr std::string_view kPeerBones = " (";
inline constexpr std::string_view kPeerEnd = " bones)";
// Not a display text: it is compared exactly, including case, with a word in the receiver's format
// 0 reply. Rewording or translating it would stop the skeleton checks and turn reported rates into
// red dashes.
inline constexpr std::string_view kPeerReady = "ready";
inline constexpr std::string_view kCheckLabel = "Checks: ";
// Goes in front of each failed check's name, giving for example "Checks: wrong name, wrong bone
// count".
inline constexpr std::string_view kCheckFailedPrefix = "wrong ";
inline constexpr std::string_view kCheckSeparator = ", ";
// Also the good progress word of format 2, so new wording has to suit both lines.
inline constexpr std::string_view kCheckOk = "ok";
// The three check names appear both after "wrong " in the status line and before ": yes" or ": no"
// in the returned list, so they must read well in both places.
inline constexpr std::string_view kCheckName = "name";
inline constexpr std::string_view kCheckCount = "bone count";
inline constexpr std::string_view kCheckDigest = "bone names";
inline constexpr std::string_view kCheckIs = ": ";
inline constexpr std::string_view kYes = "yes";
inline constexpr std::string_view kNo = "no";
inline constexpr std::string_view kCheckWarning = "The receiver expects another skeleton";
inline constexpr std::string_view kProgressLabel = "Progress: ";
// Replaces the red dash in the progress line; the returned progress text keeps the dash.
inline constexpr std::string_view kProgressMissing = "missing";
inline constexpr std::string_view kProgressWarning = "The receiver has not set the skeleton up yet";
inline constexpr std::string_view kDetailPrefix = "Receiver: ";
// {0} is the colored progress word, {1} the reply's Done and {2} its Count, as in "ok 3/0".
inline constexpr std::string_view kProgressFormat = "{0} {1}/{2}";

}  // namespace appweave::OscStreamerTexts
