// Entry point for the remote-control input's handlers (no socket): byte 0 picks the handler
// (status, heartbeat, the four peer replies), the rest is one datagram, decoded by liblo as the
// receiving server would and handed over with a loopback sender. A handler may only refuse with
// InvalidDataError; the shared state stays within its documented ranges.
#include <lo/lo.h>

#include <cstdint>
#include <vector>

#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/core/AppState.h"
#include "app/foundation/Errors.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace appweave;
  if (size < 1) return 0;
  static OscStreamer* streamer = [] {
    AppState::Settings->OscHost = "127.0.0.1";
    AppState::Settings->OscPort = 9;
    auto* s = new OscStreamer();
    return s;
  }();
  const int handler = data[0] % 6;
  // Replies are read only from the target of an open client of their format.
  AppState::Settings->OscOutputFormat = handler == 3 ? 1 : handler == 4 ? 2 : handler == 5 ? 8 : 0;
  streamer->OpenClient();
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  int result = 0;
  lo_message message = bytes.empty() ? nullptr : lo_message_deserialise(bytes.data(), bytes.size(), &result);
  if (!message) return 0;
  const OscArguments args(lo_message_get_types(message), lo_message_get_argv(message), lo_message_get_argc(message));
  const OscSource source{0x7F000001u, "127.0.0.1"};
  try {
    switch (handler) {
      case 0:
        streamer->OnRemoteStatus(args, source);
        break;
      case 1:
        streamer->OnRemoteHeartbeat(args, source);
        break;
      case 2:
        streamer->OnFormat0Reply(args, source);
        break;
      case 3:
        streamer->OnFormat1Reply(args, source);
        break;
      case 4:
        streamer->OnFormat2Reply(args, source);
        break;
      default:
        streamer->OnFormat8Reply(args, source);
        break;
    }
  } catch (const InvalidDataError&) {
  }
  lo_message_free(message);
  const RemoteControlState state = OscStreamer::GetRemoteState();
  Require(state.SequenceA >= 0 && state.SequenceB >= 0, "remote sequence numbers are never negative");
  Require(IsDefinedRemoteStateCode(state.StateCode) && IsDefinedRemoteResultCode(state.ResultCode),
          "remote codes are defined values");
  return 0;
}
