// The remote-control input: the server routine that opens the receiving server (retrying while
// the port is busy; waiting quietly while another server of this process holds it), the companion program's status and heartbeat handlers, and the filters
// that keep other hosts from writing the shared state.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cmath>
#include <string>

#include "app/bridges/OscErrors.h"
#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamerTexts.h"
#include "app/bridges/OscTextFormat.h"
#include "app/bridges/OscValueRules.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/LocalPortClaim.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/WaitForSecondsRealtime.h"

namespace appweave {
namespace {

engine::IEnumerator ServerRoutine(OscStreamer* owner) {
  bool noticePosted = false;
  bool waitLogged = false;
  for (;;) {
    if (owner->HasRemoteServer()) co_return;
    const std::string port = std::to_string(owner->RemotePort());
    if (LocalPortClaim::Held(owner->RemotePort())) {
      // This studio's own server listens there (a page's stream that has not ended yet): the port
      // is bound once, and taken over when that one lets it go; no other program is in the way.
      if (!waitLogged) engine::Debug::Log(OscTextFormat(OscStreamerTexts::kRemotePortHeldHere, {port}));
      waitLogged = true;
    } else {
      try {
        owner->OpenRemoteServer();
      } catch (const OscSocketError& error) {
        // Not one of this studio's servers: another program (or a socket of no server) holds it.
        if (!noticePosted) {
          engine::Debug::LogException(error);
          MessageQueue::Post(OscTextFormat(OscStreamerTexts::kRemotePortBusy, {port, error.what()}), MessageKind::Error);
          noticePosted = true;
        }
      }
    }
    if (owner->HasRemoteServer()) {
      // The notice said the port could not be opened: the log says when it could.
      if (noticePosted) engine::Debug::Log(OscTextFormat(OscStreamerTexts::kRemotePortOpen, {port}));
      co_return;
    }
    co_yield engine::WaitForSecondsRealtime{1.0f};
  }
}

bool IsLoopback(std::uint32_t address) { return (address >> 24) == 127; }

// Whether address lies on a network one of this host's IPv4 interfaces is directly attached to.
bool IsOnAttachedNetwork(std::uint32_t address) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* it = list; it && !found; it = it->ifa_next) {
    if (!it->ifa_addr || !it->ifa_netmask || it->ifa_addr->sa_family != AF_INET) continue;
    const std::uint32_t own = ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr);
    const std::uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_netmask)->sin_addr.s_addr);
    found = (own & mask) == (address & mask);
  }
  freeifaddrs(list);
  return found;
}

}  // namespace

engine::IEnumerator OscStreamer::CreateServerRoutine() { return ServerRoutine(this); }

void OscStreamer::OpenRemoteServer() {
  auto server = std::make_unique<OscReceiver>(remotePort_);
  RemoteServer = std::move(server);
  auto bind = [this](void (OscStreamer::*handler)(const OscArguments&, const OscSource&)) {
    return [this, handler](const OscArguments& data, const OscSource& source) { (this->*handler)(data, source); };
  };
  RemoteServer->AddMethod(std::string(OscProtocol::kRemoteStatusAddress), bind(&OscStreamer::OnRemoteStatus));
  RemoteServer->AddMethod(std::string(OscProtocol::kRemoteHeartbeatAddress), bind(&OscStreamer::OnRemoteHeartbeat));
  RemoteServer->AddMethod(std::string(OscProtocol::kFormat0ReplyAddress), bind(&OscStreamer::OnFormat0Reply));
  RemoteServer->AddMethod(std::string(OscProtocol::kFormat1ReplyAddress), bind(&OscStreamer::OnFormat1Reply));
  RemoteServer->AddMethod(std::string(OscProtocol::kFormat2ReplyAddress), bind(&OscStreamer::OnFormat2Reply));
  RemoteServer->AddMethod(std::string(OscProtocol::kFormat8ReplyAddress), bind(&OscStreamer::OnFormat8Reply));
  RemoteServer->Start();
  remoteClaim_ = std::make_unique<LocalPortClaim>(remotePort_);
}

void OscStreamer::NoteDropped(const OscSource& source, std::string_view what) {
  dropped_.fetch_add(1);
  if (!dropLogged_.exchange(true)) {
    engine::Debug::LogWarning(std::string(OscStreamerTexts::kDroppedSource) +
                              (source.Host.empty() ? std::string("(unknown)") : source.Host) + " (" +
                              std::string(what) + ")");
  }
}

bool OscStreamer::AcceptLocalSource(const OscSource& source) { return IsLoopback(source.Address); }

bool OscStreamer::AcceptReplySource(const OscSource& source, const OscEndpoint& target) {
  if (source.Address == 0 || target.Host.empty()) return false;
  if (target.Host == OscProtocol::kBroadcastHost) return IsOnAttachedNetwork(source.Address);
  in_addr parsed{};
  if (inet_pton(AF_INET, target.Host.c_str(), &parsed) != 1) return false;
  return ntohl(parsed.s_addr) == source.Address;
}

void OscStreamer::PublishReplyTargets() {
  std::lock_guard guard(targetLock_);
  replyTarget0_ = format0Link_.Endpoint;
  replyTarget1_ = format1Link_.Endpoint;
  clientTarget_ = client_ ? clientParameters_.Target : OscEndpoint{};
}

OscEndpoint OscStreamer::ReplyTarget(std::int32_t format) const {
  std::lock_guard guard(targetLock_);
  if (format == 0) return replyTarget0_;
  if (format == 1) return replyTarget1_;
  return clientTarget_;
}

void OscStreamer::OnRemoteStatus(const OscArguments& data, const OscSource& source) {
  if (!AcceptLocalSource(source)) return NoteDropped(source, OscProtocol::kRemoteStatusAddress);
  if (!data.TagsAre("iiiif")) throw InvalidDataError(std::string(OscStreamerTexts::kStatusTags));
  const std::int32_t a0 = data.Int(0), a1 = data.Int(1), a2 = data.Int(2), a3 = data.Int(3);
  const float f4 = data.Float(4);
  if (!IsDefinedRemoteStateCode(a0) || !IsDefinedRemoteResultCode(a1) || a2 < 0 || a3 < 0 || !std::isfinite(f4)) {
    throw InvalidDataError(std::string(OscStreamerTexts::kStatusValues));
  }
  const std::int64_t now = OscClock::Now();
  std::lock_guard guard(RemoteStateLock);
  RemoteState.StateCode = a0;
  RemoteState.ResultCode = a1;
  RemoteState.SequenceA = a2;
  RemoteState.SequenceB = a3;
  RemoteState.StatusStamp = now;
}

void OscStreamer::OnRemoteHeartbeat(const OscArguments& data, const OscSource& source) {
  if (!AcceptLocalSource(source)) return NoteDropped(source, OscProtocol::kRemoteHeartbeatAddress);
  if (!data.TagsAre("si")) throw InvalidDataError(std::string(OscStreamerTexts::kHeartbeatTags));
  const std::string_view text = data.String(0);
  const std::int32_t flag = data.Int(1);
  if (text.empty() || OscValueRules::CharacterCount(text) > 128 || (flag != 0 && flag != 1)) {
    throw InvalidDataError(std::string(OscStreamerTexts::kHeartbeatValues));
  }
  const std::int64_t now = OscClock::Now();
  std::lock_guard guard(RemoteStateLock);
  RemoteState.HeartbeatStamp = now;
  RemoteState.HeartbeatFlag = flag == 1;
}

}  // namespace appweave
