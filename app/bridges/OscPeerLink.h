// `OscPeerLink` and its reply records: the streamer's link with the receiver of output formats
// 0, 1, 2 and 8. The streamer announces itself with a fresh token once a second while the link's
// status is shown; the receiver answers on the remote-control port quoting the token, and only a
// reply to the latest unanswered announce is kept. Lock guards PendingToken and Reply (written by
// the receiving thread); the stamps and Endpoint belong to the main thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace appweave {

// Format 2's receiver: its skeleton name and detail, progress and three rates with ages.
struct LinkReply2 {
  std::int64_t Stamp = 0;
  std::string Name;
  std::string Detail;
  std::int32_t Total = 0;
  std::int32_t Done = 0;
  std::int32_t Count = 0;
  float Rate1 = 0, Rate2 = 0, Rate3 = 0;
  float Age1 = 0, Age2 = 0;
  bool Flag1 = false, Flag2 = false;
};

struct LinkReply8 {
  std::int64_t Stamp = 0;
  std::string Name;
  float Rate1 = 0, Rate2 = 0, Rate3 = 0;
  float Age1 = 0, Age2 = 0, Age3 = 0;
  bool Flag = false;
};

struct LinkReply0 {
  std::int64_t Stamp = 0;
  std::string Name;
  std::string Text1;
  std::string SkeletonName;
  std::string Digest;
  bool Flag1 = false, Flag2 = false, Flag3 = false;
  std::int32_t Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0, Value5 = 0;
  std::int32_t BoneCount = 0;
  float Rate1 = 0, Age1 = 0, Rate2 = 0, Age2 = 0;
};

struct LinkReply1 {
  std::int64_t Stamp = 0;
  std::string Name;
  std::string Digest;
  std::int32_t Value1 = 0;
  std::int32_t Count = 0;
  std::int32_t Value2 = 0;
  float Rate1 = 0, Rate2 = 0, Age1 = 0;
  bool Flag = false;
};

// The destination a link was opened for (formats 0 and 1).
struct OscEndpoint {
  std::string Host;
  std::int32_t Port = 0;
  bool operator==(const OscEndpoint&) const = default;
};

template <class ReplyRecord>
struct OscPeerLink {
  mutable std::mutex Lock;
  OscEndpoint Endpoint;
  std::optional<std::string> PendingToken;
  std::int64_t FirstAnnounceStamp = 0;
  std::int64_t LastAnnounceStamp = 0;
  ReplyRecord Reply{};

  // Forgets the token and the reply, then the stamps.
  void Reset() {
    {
      std::lock_guard guard(Lock);
      PendingToken.reset();
      Reply = {};
    }
    FirstAnnounceStamp = 0;
    LastAnnounceStamp = 0;
  }
  // A copy of the reply taken under the lock.
  auto ReadReply() const {
    std::lock_guard guard(Lock);
    return Reply;
  }
  // Stores reply when it quotes the pending token (then consumed); else nothing changes.
  bool Accept(const std::string& token, const auto& reply) {
    std::lock_guard guard(Lock);
    if (!PendingToken || *PendingToken != token) return false;
    Reply = reply;
    PendingToken.reset();
    return true;
  }
};

}  // namespace appweave
