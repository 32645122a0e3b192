// The web side's per-frame costs. Usage events: Telemetry.Send into a full stored queue (each
// send reads the 1,000 queued documents, appends, drops the oldest and writes them all back),
// once and 100 in one frame. Requests: 100 requests in flight on the fake web account (its
// replies held back), polled once a frame, as raw engine requests and as the client's requests
// advanced by a player-loop frame; a frame should stay under 0.5 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/seams/TelemetrySeam.h"
#include "app/web/ApiRequest.h"
#include "app/web/TelemetryEvents.h"
#include "app/web/WebServiceAddress.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/PlayerPrefs.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/web/WebRequest.h"
#include "tools/fake_web_account/FakeWebAccount.h"

namespace {

using namespace appweave;

constexpr int kQueued = 1000;
constexpr int kInFlight = 100;

// A scratch data folder for the preference store, removed at exit.
struct ScratchData {
  std::filesystem::path folder;
  ScratchData() {
    folder = std::filesystem::temp_directory_path() / ("bench-web-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("STUDIO_PERSISTENT_DATA_PATH", folder.c_str(), 1);
    engine::PlayerPrefs::Reload();
  }
  ~ScratchData() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

ScratchData& Data() {
  static ScratchData data;
  return data;
}

// A typical payload: five entries of the kinds the pages send.
TelemetryProperties Payload() {
  return {{"item", std::string("export_button")},
          {"old", std::string("bvh")},
          {"new", std::string("fbx")},
          {"success", true},
          {"duration", Telemetry::Round(12.34f, 1)}};
}

// The event queue holding 1,000 documents like the ones Send writes.
void FillQueue() {
  const std::string document = WebTelemetry::BuildEvent(5, 1, WebTelemetry::PayloadOf(Payload()));
  WebTelemetry::EventQueue().Set(std::vector<std::string>(kQueued, document));
}

void BM_TelemetrySendIntoFullQueue(benchmark::State& state) {
  Data();
  FillQueue();
  const WebTelemetry::Json payload = WebTelemetry::PayloadOf(Payload());
  for (auto _ : state) WebTelemetry::Send(5, 1, payload);
  state.counters["queue bytes"] = static_cast<double>(WebTelemetry::EventQueue().GetStoredText().size());
}
BENCHMARK(BM_TelemetrySendIntoFullQueue)->Unit(benchmark::kMillisecond);

void BM_TelemetrySendHundredInAFrame(benchmark::State& state) {
  Data();
  FillQueue();
  const WebTelemetry::Json payload = WebTelemetry::PayloadOf(Payload());
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) WebTelemetry::Send(5, 1, payload);
  }
}
BENCHMARK(BM_TelemetrySendHundredInAFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The fake with its probe held back, so that every request stays in flight.
std::unique_ptr<fake_web::FakeWebAccount> HeldBackFake() {
  fake_web::FakeWebAccountOptions options;
  options.Bind = "127.0.0.90";
  auto fake = std::make_unique<fake_web::FakeWebAccount>(options);
  std::string error;
  if (!fake->Start(error)) return nullptr;
  fake->Script("GET /status", fake_web::RouteScript::Delay(60000));
  return fake;
}

void BM_PollHundredWebRequestsInFlight(benchmark::State& state) {
  auto fake = HeldBackFake();
  if (!fake) {
    state.SkipWithError("the fake web account cannot start");
    return;
  }
  std::vector<engine::WebRequest> requests;
  for (int i = 0; i < kInFlight; ++i) {
    requests.push_back(engine::WebRequest::Get(fake->BaseUrl() + "/status"));
    requests.back().Send();
  }
  for (auto _ : state) {
    for (auto& request : requests) request.Poll();
  }
  int done = 0;
  for (auto& request : requests) done += request.isDone() ? 1 : 0;
  state.counters["ended"] = done;
}
BENCHMARK(BM_PollHundredWebRequestsInFlight)->Unit(benchmark::kMicrosecond);

class BenchHost : public engine::MonoBehaviour {};

void BM_FrameWithHundredClientRequestsInFlight(benchmark::State& state) {
  Data();
  auto fake = HeldBackFake();
  if (!fake) {
    state.SkipWithError("the fake web account cannot start");
    return;
  }
  const auto previous = engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  WebServiceAddress::Configure(fake->BaseUrl(), "", "");
  engine::PlayerLoop::Reset();
  const auto host = engine::GameObject::Create("requests")->AddComponent<BenchHost>();
  std::vector<std::shared_ptr<ApiRequest<ReachabilityRecord>>> requests;
  for (int i = 0; i < kInFlight; ++i) {
    requests.push_back(AnonymousGetRequest<ReachabilityRecord>({"/status", 30}, *host));
  }
  for (auto _ : state) engine::PlayerLoop::RunFrame(1.0 / 60.0);
  int done = 0;
  for (const auto& request : requests) done += request->IsDone() ? 1 : 0;
  state.counters["ended"] = done;
  engine::PlayerLoop::Reset();
  WebServiceAddress::Configure("", "", "");
  engine::Debug::SetSink(previous);
}
BENCHMARK(BM_FrameWithHundredClientRequestsInFlight)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
