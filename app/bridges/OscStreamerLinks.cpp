// The peer links of formats 0, 1, 2 and 8: announces with a fresh token once a second (the
// client routine asks every frame, whatever page is shown), and the reply handlers that keep a
// reply only when it quotes the pending token and passes its checks.
#include <cmath>
#include <string>
#include <vector>

#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamerTexts.h"
#include "app/bridges/OscValueRules.h"
#include "app/core/AppState.h"
#include "app/core/Guid.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

// Keeps a link to a peer by question and answer. AnnounceLinks picks the link of the current
// output format, and Announce stores a fresh token in it and sends that token out. A reply handler
// then takes fixed steps: the source address, the tag list, the version and token shape, the
// values, and last Accept with the token. The order matters, since values are read by position and
// that needs a matching tag list. A bad tag list or value throws before Accept, so the link keeps
// what it had.
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsToken(std::string_view text) {
  if (text.size() != 32) return false;
  for (const char c : text) {
    if (!IsHex(c)) return false;
  }
  return true;
}

// The length test comes first, so substr(32) stays in range and the second half is exactly 32
// digits.
bool IsDigest(std::string_view text) {
  return text.size() == 64 && IsToken(text.substr(0, 32)) && IsToken(text.substr(32));
}

// The value checks of one reply: each failed check marks the reply bad.
struct ReplyCheck {
  const OscArguments& Data;
  // Goes only from true to false. Bad values are still returned, so a handler reads the whole
  // reply and calls RequireOk once, before Accept.
  bool Ok = true;

  std::string Text(int i, std::size_t maxCharacters) {
    const std::string_view text = Data.String(i);
    if (OscValueRules::CharacterCount(text) > maxCharacters) Ok = false;
    return std::string(text);
  }
  std::int32_t Int(int i, std::int32_t low, std::int32_t high = INT32_MAX) {
    const std::int32_t v = Data.Int(i);
    if (v < low || v > high) Ok = false;
    return v;
  }
  bool Flag(int i) {
    const std::int32_t v = Data.Int(i);
    if (v != 0 && v != 1) Ok = false;
    return v == 1;
  }
  float Float(int i, float low) {
    const float v = Data.Float(i);
    // NaN compares false with low, so the finite test is what catches it.
    if (!std::isfinite(v) || v < low) Ok = false;
    return v;
  }
};

// Steps 1 and 3 shared by the four handlers: the tag list, the version and the token.
std::string CheckHead(const OscArguments& data, std::string_view tags, std::int32_t version) {
  // The tags are checked before the reads below, which rely on argument 0 being text and argument
  // 1 an integer.
  if (!data.TagsAre(tags)) throw InvalidDataError(std::string(OscStreamerTexts::kReplyTags));
  if (data.Int(1) != version || !IsToken(data.String(0))) {
    throw InvalidDataError(std::string(OscStreamerTexts::kReplyValues));
  }
  return std::string(data.String(0));
}

void RequireOk(const ReplyCheck& check) {
  if (!check.Ok) throw InvalidDataError(std::string(OscStreamerTexts::kReplyValues));
}

}  // namespace

// A null endpoint asks only for the receiving server and an open client. Formats 0 and 1 pass
// their own endpoint, which must also be the client's current target.
bool OscStreamer::LinkReady(const OscEndpoint* endpoint) const {
  if (!RemoteServer || !IsClientOpen()) return false;
  return endpoint == nullptr || *endpoint == GetTarget();
}

namespace {

template <class Link>
void Announce(Link& link, std::int64_t now, OscSender& client, std::string_view address, std::vector<OscValue> values) {
  // A stamp of 0 means no announce yet, so the first one goes out at once; later calls within the
  // same second return here.
  if (link.LastAnnounceStamp != 0 && OscStreamer::SecondsSince(link.LastAnnounceStamp, now) < 1.0) return;
  std::string token = Guid::NewCompactText();
  {
    // The token is stored before the send, so a reply that comes back at once already finds it
    // pending.
    std::lock_guard guard(link.Lock);
    link.PendingToken = token;
  }
  // Set before the send, so a failed send also waits its second.
  link.LastAnnounceStamp = now;
  if (link.FirstAnnounceStamp == 0) link.FirstAnnounceStamp = now;
  // The token becomes argument 0, in front of the port. It is moved away here, after the link took
  // its copy.
  values.insert(values.begin(), OscValue{std::move(token)});
  try {
    client.SendValues(address, values);
  } catch (const std::exception& error) {
    // Not retried: the next announce follows a second later anyway.
    engine::Debug::LogException(error);
  }
}

}  // namespace

void OscStreamer::AnnounceFormat0(std::int64_t now) {
  if (!LinkReady(&format0Link_.Endpoint)) return;
  Announce(format0Link_, now, *client_, OscProtocol::kFormat0AnnounceAddress, {OscValue{BoundRemotePort()}});
}

void OscStreamer::AnnounceFormat1(std::int64_t now) {
  if (!LinkReady(&format1Link_.Endpoint)) return;
  Announce(format1Link_, now, *client_, OscProtocol::kFormat1AnnounceAddress,
           {OscValue{BoundRemotePort()}, OscValue{client_->LocalPort()}});
}

void OscStreamer::AnnounceFormat2(std::int64_t now) {
  if (!LinkReady(nullptr)) return;
  Announce(format2Link_, now, *client_, OscProtocol::kFormat2AnnounceAddress, {OscValue{BoundRemotePort()}});
}

void OscStreamer::AnnounceFormat8(std::int64_t now, std::string_view name) {
  if (!LinkReady(nullptr)) return;
  Announce(format8Link_, now, *client_, OscProtocol::kFormat8AnnounceAddress,
           {OscValue{BoundRemotePort()}, OscValue{std::string(name)}});
}

void OscStreamer::AnnounceLinks(std::int64_t now) {
  switch (AppState::Settings->OscOutputFormat) {
    case 0: AnnounceFormat0(now); break;
    case 1: AnnounceFormat1(now); break;
    case 2: AnnounceFormat2(now); break;
    case 8: {
      // The layout link names the skeleton being streamed, none while streaming is off.
      const auto* snapshot = AppState::ActivityRunning
                                 ? dynamic_cast<const OscFrameScratch*>(AppState::CurrentStreamObject.get())
                                 : nullptr;
      // A stream object of another type gives a null cast, so it too is announced with an empty
      // name.
      AnnounceFormat8(now, snapshot ? snapshot->Name : std::string());
      break;
    }
    default: break;
  }
}

void OscStreamer::OnFormat2Reply(const OscArguments& data, const OscSource& source) {
  // The target is a copy taken under a lock from what PublishReplyTargets last stored. A reply
  // from elsewhere is counted as dropped and does not throw.
  if (!AcceptReplySource(source, ReplyTarget(2))) return NoteDropped(source, OscProtocol::kFormat2ReplyAddress);
  const std::string token = CheckHead(data, "sisiiifffffiis", 1);
  ReplyCheck c{data};
  LinkReply2 r;
  r.Stamp = OscClock::Now();
  r.Name = c.Text(2, 256);
  r.Total = c.Int(3, 0, 4096);
  // Done is bounded by the total just read, so the total has to come first: with a total of 10, a
  // value of 11 is refused.
  r.Done = c.Int(4, 0, r.Total);
  r.Count = c.Int(5, 0, 4096);
  r.Rate1 = c.Float(6, 0), r.Rate2 = c.Float(7, 0), r.Rate3 = c.Float(8, 0);
  r.Age1 = c.Float(9, -1), r.Age2 = c.Float(10, -1);
  r.Flag1 = c.Flag(11), r.Flag2 = c.Flag(12);
  r.Detail = c.Text(13, 256);
  RequireOk(c);
  format2Link_.Accept(token, r);
}

void OscStreamer::OnFormat8Reply(const OscArguments& data, const OscSource& source) {
  if (!AcceptReplySource(source, ReplyTarget(8))) return NoteDropped(source, OscProtocol::kFormat8ReplyAddress);
  const std::string token = CheckHead(data, "sisffffffi", 1);
  ReplyCheck c{data};
  LinkReply8 r;
  r.Stamp = OscClock::Now();
  r.Name = c.Text(2, 256);
  r.Rate1 = c.Float(3, 0), r.Rate2 = c.Float(4, 0), r.Rate3 = c.Float(5, 0);
  r.Age1 = c.Float(6, -1), r.Age2 = c.Float(7, -1), r.Age3 = c.Float(8, -1);
  r.Flag = c.Flag(9);
  RequireOk(c);
  format8Link_.Accept(token, r);
}

void OscStreamer::OnFormat0Reply(const OscArguments& data, const OscSource& source) {
  if (!AcceptReplySource(source, ReplyTarget(0))) return NoteDropped(source, OscProtocol::kFormat0ReplyAddress);
  const std::string token = CheckHead(data, "sisiiffiiiffisiisis", 2);
  ReplyCheck c{data};
  LinkReply0 r;
  r.Stamp = OscClock::Now();
  r.Name = c.Text(2, 128);
  r.Flag1 = c.Flag(3);
  r.Value1 = c.Int(4, -1);
  r.Rate1 = c.Float(5, 0), r.Age1 = c.Float(6, -1);
  r.Value2 = c.Int(7, 0), r.Value3 = c.Int(8, 0), r.Value4 = c.Int(9, 0, 1000000);
  r.Rate2 = c.Float(10, 0), r.Age2 = c.Float(11, -1);
  r.Value5 = c.Int(12, 0);
  r.Text1 = c.Text(13, 256);
  r.Flag2 = c.Flag(14), r.Flag3 = c.Flag(15);
  r.SkeletonName = c.Text(16, 256);
  r.BoneCount = c.Int(17, 0);
  r.Digest = c.Text(18, 64);
  // Text only limits the length to 64 characters, so an empty or short digest has to be caught
  // here.
  if (!IsDigest(r.Digest)) c.Ok = false;
  RequireOk(c);
  format0Link_.Accept(token, r);
}

void OscStreamer::OnFormat1Reply(const OscArguments& data, const OscSource& source) {
  if (!AcceptReplySource(source, ReplyTarget(1))) return NoteDropped(source, OscProtocol::kFormat1ReplyAddress);
  const std::string token = CheckHead(data, "sisiifffisi", 1);
  ReplyCheck c{data};
  LinkReply1 r;
  r.Stamp = OscClock::Now();
  r.Name = c.Text(2, 256);
  r.Value1 = c.Int(3, -1);
  r.Count = c.Int(4, 0, 300);
  r.Rate1 = c.Float(5, 0), r.Rate2 = c.Float(6, 0), r.Age1 = c.Float(7, -1);
  r.Value2 = c.Int(8, 0);
  r.Digest = c.Text(9, 64);
  r.Flag = c.Flag(10);
  // With a count above 0 a full digest is required; with a count of 0 the text must be empty, so a
  // leftover digest is refused.
  if (r.Count > 0 ? !IsDigest(r.Digest) : !r.Digest.empty()) c.Ok = false;
  RequireOk(c);
  format1Link_.Accept(token, r);
}

}  // namespace appweave
