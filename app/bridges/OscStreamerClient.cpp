// The client lifecycle of the streamer: where it sends, opening the clients when the settings
// require it, the routine that keeps them in step, and the failure report.
#include <cerrno>
#include <string>

#include "app/bridges/OscErrors.h"
#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamerTexts.h"
#include "app/core/AppState.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

// Whether the clients must be opened again: the settings changed, or streaming is on and they
// are closed (a failure closed them).
bool NeedsReopen(const OscStreamer& owner, const ClientParameters& parameters) {
  if (parameters != OscStreamer::BuildClientParameters()) return true;
  if (!AppState::ActivityRunning) return false;
  return !owner.IsClientOpen();
}

engine::IEnumerator ClientRoutine(OscStreamer* owner) {
  for (;;) {
    const ClientParameters parameters = OscStreamer::BuildClientParameters();
    try {
      owner->OpenClient();
    } catch (...) {
      owner->OnClientError(std::current_exception());
    }
    // Once a frame: the selected format's peer link is announced (at most once a second) on
    // whatever page owns the streamer, and the clients follow the settings.
    do {
      owner->AnnounceLinks(OscClock::Now());
      co_yield nullptr;
    } while (!NeedsReopen(*owner, parameters));
  }
}

}  // namespace

OscTarget OscDestination() {
  const OscEndpoint target = OscStreamer::GetTarget();
  return OscTarget{target.Host, target.Port};
}

OscEndpoint OscStreamer::GetTarget() {
  const AppSettings& settings = *AppState::Settings;
  if (settings.OscOutputFormat == 11) {
    return OscEndpoint{std::string(OscProtocol::kCompanionHost), OscProtocol::kCompanionPort};
  }
  return OscEndpoint{settings.OscHost, settings.OscPort};
}

ClientParameters OscStreamer::BuildClientParameters() {
  const AppSettings& settings = *AppState::Settings;
  ClientParameters parameters;
  parameters.Target = GetTarget();
  parameters.SecondClientEnabled = settings.OscOutputFormat == 4 && settings.SecondPortEnabled;
  parameters.SecondPort = parameters.SecondClientEnabled ? settings.SecondPort : 0;
  parameters.Format = settings.OscOutputFormat;
  return parameters;
}

bool OscStreamer::IsClientOpen() const {
  return clientParameters_ == BuildClientParameters() && client_ &&
         (!clientParameters_.SecondClientEnabled || secondClient_);
}

void OscStreamer::OpenClient() {
  if (IsClientOpen()) return;
  CloseClient();
  clientParameters_ = BuildClientParameters();
  client_ = std::make_unique<OscSender>(clientParameters_.Target.Host, clientParameters_.Target.Port);
  if (clientParameters_.Format == 0) format0Link_.Endpoint = clientParameters_.Target;
  if (clientParameters_.Format == 1) format1Link_.Endpoint = clientParameters_.Target;
  if (clientParameters_.SecondClientEnabled) {
    secondClient_ = std::make_unique<OscSender>(clientParameters_.Target.Host, clientParameters_.SecondPort);
  }
  PublishReplyTargets();
}

std::string OscStreamer::DescribeClientError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const InvalidDataError& e) {
    return e.what();
  } catch (const OscArgumentError& e) {
    if (e.ParamName == "host") return std::string(OscStreamerTexts::kBadHost);
    if (e.ParamName == "port") return std::string(OscStreamerTexts::kBadPort);
    return std::string(OscStreamerTexts::kGeneric);
  } catch (const OscSocketError& e) {
    // By condition, not by platform number: EMSGSIZE is the datagram that is too long.
    if (e.Code == EMSGSIZE) return std::string(OscStreamerTexts::kMessageTooLong);
    return std::string(OscStreamerTexts::kSocketFailed) + " (" + e.what() + ")";
  } catch (const IoError& e) {
    return e.what();
  } catch (...) {
    return std::string(OscStreamerTexts::kGeneric);
  }
}

void OscStreamer::OnClientError(std::exception_ptr error) {
  AppState::StreamErrorCount += 1;
  AppState::ActivityRunning = false;
  const std::string text = DescribeClientError(error);
  AppState::LastStreamError = std::make_exception_ptr(AppError(text));
  CloseClient();
  engine::Debug::LogException(error);
  MessageQueue::Post(std::string(OscStreamerTexts::kNoticePrefix) + text, MessageKind::Error);
}

engine::IEnumerator OscStreamer::CreateClientRoutine() { return ClientRoutine(this); }

}  // namespace appweave
