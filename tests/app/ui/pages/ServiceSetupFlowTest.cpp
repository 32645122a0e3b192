// The guided service set-up against the fake tracking service on 127.0.0.2 (HTTP and the three
// streams) and a loopback multicast-DNS responder that names 127.0.0.2 and 127.0.0.3 (where
// nothing is served): the scan, the candidate list, the automatic connection test with its
// stream counts, the result and error pages, the switch to the service, closing during a scan and
// the re-check of a service kept.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <zmq.hpp>

#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/tracking/LocalServiceConfig.h"
#include "app/ui/pages/ServiceSetupState.h"
#include "app/web/LocalServiceProtocol.h"
#include "app/web/WebServicesInstall.h"
#include "tests/app/tracking/DnsAnswer.h"
#include "tests/app/ui/pages/GuidedFlowTestSupport.h"
#include "tools/fake_tracking_service/FakeHttpService.h"
#include "tools/fake_tracking_service/SyntheticFrames.h"

namespace appweave::ui {
namespace {

namespace T = GuidedFlowTexts;
using Bytes = appweave::test_support::DnsBytes;

const std::string kServiceHost = "127.0.0.2";
const std::string kSilentHost = "127.0.0.3";
const std::string kServiceName = "Studio Two";

// One service instance on a host with the addresses 127.0.0.2 and 127.0.0.3.
Bytes DiscoveryAnswer() {
  using appweave::test_support::DnsAnswer;
  const std::string service = std::string(T::kDiscoveryType) + ".local.";
  const std::string instance = "Tracking." + service;
  Bytes srv = {0, 0, 0, 0, 0x1f, 0x41};
  const Bytes target = DnsAnswer::Name("tracker.local.");
  srv.insert(srv.end(), target.begin(), target.end());
  return DnsAnswer(4)
      .Record(DnsAnswer::Name(service), 12, DnsAnswer::Name(instance))
      .Record(DnsAnswer::Name(instance), 33, srv)
      .Record(DnsAnswer::Name("tracker.local."), 1, {127, 0, 0, 2})
      .Record(DnsAnswer::Name("tracker.local."), 1, {127, 0, 0, 3})
      .Get();
}

// Answers every discovery query on a loopback port until destroyed.
class DiscoveryResponder {
 public:
  DiscoveryResponder() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
    timeval timeout{0, 50000};
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    thread_ = std::thread([this] {
      const Bytes answer = DiscoveryAnswer();
      Bytes buffer(1500);
      while (!stop_) {
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        const ssize_t n = ::recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&source),
                                     &sourceLength);
        if (n <= 0) continue;
        ++queries_;
        ::sendto(socket_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&source), sourceLength);
      }
    });
  }
  ~DiscoveryResponder() {
    stop_ = true;
    thread_.join();
    ::close(socket_);
  }
  ServerDiscoverySocketOptions Options() const {
    ServerDiscoverySocketOptions options;
    options.BindPort = 0;
    options.Destination = "127.0.0.1";
    options.DestinationPort = port_;
    options.UseInterfaces = false;
    options.KeepLoopback = true;
    return options;
  }
  int Queries() const { return queries_; }

 private:
  int socket_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> queries_{0};
  std::thread thread_;
};

// The service's three streams on 127.0.0.2: sends one message of a stream only once the
// subscriber has connected and the set-up has counted the previous one, so every message sent is
// counted once (the object-frame subscriber keeps only the newest of a burst).
class StreamPublisher {
 public:
  StreamPublisher() {
    for (int i = 0; i < 3; ++i) {
      sockets_[i] = zmq::socket_t(context_, zmq::socket_type::xpub);
      sockets_[i].bind("tcp://" + kServiceHost + ":*");
      const std::string endpoint = sockets_[i].get(zmq::sockopt::last_endpoint);
      ports_[i] = std::stoi(endpoint.substr(endpoint.rfind(':') + 1));
    }
    LocalServiceConfig::SetStreamPort(LinkStream::PointCloud, ports_[0]);
    LocalServiceConfig::SetStreamPort(LinkStream::ObjsFrame, ports_[1]);
    LocalServiceConfig::SetStreamPort(LinkStream::CameraImage, ports_[2]);
  }
  ~StreamPublisher() {
    for (auto stream : {LinkStream::PointCloud, LinkStream::ObjsFrame, LinkStream::CameraImage}) {
      LocalServiceConfig::SetStreamPort(stream, 0);
    }
  }
  // Targets: how many of each stream (auxiliary, object frames, camera images) to send.
  void SetTargets(std::array<int, 3> targets) { targets_ = targets; }
  // One step: takes new subscriptions, then sends the next message of each stream whose last one
  // has been counted.
  void Pump(const std::array<std::int32_t, 3>& counted) {
    for (int i = 0; i < 3; ++i) {
      zmq::message_t subscription;
      while (sockets_[i].recv(subscription, zmq::recv_flags::dontwait)) {
        if (subscription.size() > 0 && static_cast<const std::uint8_t*>(subscription.data())[0] == 1) {
          subscribed_[i] = true;
          sent_[i] = counted[i];  // a new attempt counts from zero
        }
      }
      if (!subscribed_[i] || sent_[i] >= targets_[i] || counted[i] < sent_[i]) continue;
      const auto id = static_cast<std::uint32_t>(sent_[i] + 1);
      std::string bytes;
      if (i == 0) bytes = fake_service::MakePointCloud(id, id, options_).SerializeAsString();
      if (i == 1) bytes = fake_service::MakeObjsFrame(id, id, options_).SerializeAsString();
      if (i == 2) bytes = fake_service::MakeCameraImage(id, id, options_).SerializeAsString();
      sockets_[i].send(zmq::buffer(bytes), zmq::send_flags::dontwait);
      ++sent_[i];
    }
  }
  void Unsubscribe() { subscribed_ = {false, false, false}; }

 private:
  zmq::context_t context_;
  std::array<zmq::socket_t, 3> sockets_;
  std::array<int, 3> ports_{};
  std::array<int, 3> targets_{0, 0, 0};
  std::array<int, 3> sent_{0, 0, 0};
  std::array<bool, 3> subscribed_{false, false, false};
  fake_service::SynthesisOptions options_{1, 4, 16, 12, 8, 60.0f};
};

class ServiceSetupFlowTest : public test_support::GuidedFlowTest {
 protected:
  void SetUp() override {
    GuidedFlowTest::SetUp();
    AppState::MinServiceVersion = AppVersion::Parse("0.1.0");
    AppState::MaxServiceVersion = AppVersion::Parse("0.1.0.5");
    pageHandler_ = PageTracker::AddPageChanged([this](const std::string& page) { pages.push_back(page); });
  }
  void TearDown() override {
    PageTracker::RemovePageChanged(pageHandler_);
    LocalServiceClientSeam::Install(nullptr);
    LocalServiceConfig::SetHost("");
    LocalServiceConfig::SetServiceName("");
    GuidedFlowTest::TearDown();
  }

  void StartService(std::string version = "0.1.0", std::string identity = kServiceName) {
    fake_service::HttpServiceOptions options;
    options.Bind = kServiceHost;
    options.ServicePort = 0;
    options.ProbePort = 0;
    options.Version = std::move(version);
    options.Identity = std::move(identity);
    fake = std::make_unique<fake_service::FakeHttpService>(options);
    std::string error;
    ASSERT_TRUE(fake->Start(error)) << error;
    LocalServiceClientOptions client;
    client.PortOverrides = {{local_service_protocol::kServicePort, fake->ServicePort()},
                            {local_service_protocol::kProbePort, fake->ProbePort()}};
    InstallWebServices(client);
    // The usage events go to the recorder again (installing the web services replaced it).
    TelemetrySeam::Install(scope.Telemetry);
  }

  void StartFlow() {
    MakeFlowPage();
    flow->DiscoveryOptions = responder.Options();
    routine = flow->StartCoroutine(flow->ServiceSetupFlow(nullptr, flow->Self(), [this](bool ok) { results.push_back(ok); }));
  }

  ServiceSetupState& State() { return *flow->CurrentSetup; }
  // Runs the flow's opening until it waits for a choice.
  bool Opened() {
    return RunUntil([&] { return flow->CurrentSetup != nullptr; }) && RunUntil([&] { return ++openingFrames_ > 5; });
  }

  // Frames of 1/60 s game time and 2 ms real time (the wall clock moves too, so that transfers
  // progress), the streams pumped each frame, until done() or `seconds` of wall time.
  bool RunUntil(const std::function<bool()>& done, double seconds = 20.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (flow->CurrentSetup) streams.Pump(State().StreamCounts);
      engine::PlayerLoop::RunFrame(1.0 / 60.0, 0.002);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
  }
  bool ResultPageShown() { return flow->StepIndex == 1 && UiPanelBase::IsShown(*State().SuccessPanel); }
  bool ErrorPageShown() { return flow->StepIndex == 0 && UiPanelBase::IsShown(*State().ErrorPanel); }

  std::vector<test_support::RecordingTelemetry::Event> EventsOf(int category, int kind) const {
    std::vector<test_support::RecordingTelemetry::Event> out;
    for (const auto& e : scope.Telemetry->Events) {
      if (e.Category == category && e.Kind == kind) out.push_back(e);
    }
    return out;
  }

  test_support::AppStateScope scope;
  std::shared_ptr<test_support::RecordingMessages> messages = std::make_shared<test_support::RecordingMessages>();
  appweave::test_support::ScopedSeam<IMessageQueue> messageSeam{messages};
  DiscoveryResponder responder;
  StreamPublisher streams;
  std::unique_ptr<fake_service::FakeHttpService> fake;
  engine::Coroutine routine;
  std::vector<bool> results;
  std::vector<std::string> pages;

 private:
  int pageHandler_ = 0;
  int openingFrames_ = 0;
};

TEST_F(ServiceSetupFlowTest, FindsTestsAndSwitchesToTheOneNamedService) {
  StartService();
  streams.SetTargets({40, 120, 40});
  StartFlow();
  ASSERT_TRUE(Opened());
  Press(*State().ErrorExtraB);  // the scan button
  ASSERT_TRUE(RunUntil([&] { return ResultPageShown(); }));

  // .3 answered the discovery but serves nothing: listed, disabled, unnamed.
  ASSERT_EQ(State().Candidates.size(), 2u);
  EXPECT_EQ(State().Candidates[0].Host, kServiceHost);
  EXPECT_EQ(State().Candidates[0].Name.value_or(""), kServiceName);
  EXPECT_EQ(State().Candidates[1].Host, kSilentHost);
  EXPECT_FALSE(State().Candidates[1].Name.has_value());
  auto entries = State().ServiceList->Query<engine::Button>();
  EXPECT_TRUE(entries[0]->enabledSelf());
  EXPECT_FALSE(entries[1]->enabledSelf());
  EXPECT_EQ(entries[1]->Q<engine::Label>(T::kEntryNameLabel)->text(), T::kUnnamedText);
  EXPECT_FALSE(UiPanelBase::IsShown(*entries[2]));
  // Tested without a click.
  const auto chosen = EventsOf(10, 8);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(chosen[0].Properties, T::kKeyName)), kServiceName);
  EXPECT_EQ(std::get<bool>(*Telemetry::Find(chosen[0].Properties, T::kKeyAutomatic)), true);
  EXPECT_EQ(State().StreamCounts, (std::array<std::int32_t, 3>{40, 120, 40}));
  EXPECT_EQ(State().LiveStreamTests, 0);  // the subscribers are stopped once the counts are met

  Press(*State().AcceptButton);
  ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(LocalServiceConfig::Host(), kServiceHost);
  EXPECT_EQ(AppState::ServiceEndpoint.AddressB, kServiceName);
  EXPECT_EQ(LocalServiceConfig::ServiceName(), kServiceName);  // for the next run's keep button
  EXPECT_TRUE(AppState::NavigationFlags.A);
  ASSERT_FALSE(messages->Messages.empty());
  EXPECT_EQ(messages->Messages.back().Text, T::kAppliedMessage);
  EXPECT_EQ(messages->Messages.back().Kind, MessageKind::Success);
  ASSERT_TRUE(RunUntil([&] { return routine.IsFinished(); }));
  EXPECT_FALSE(UiPanelBase::IsShown(flow->GetFooterRoot()));
}

TEST_F(ServiceSetupFlowTest, ThirtyNineImagesGiveTheErrorPage) {
  StartService();
  streams.SetTargets({40, 120, 39});
  StartFlow();
  ASSERT_TRUE(Opened());
  const long owners = flow->CurrentSetup.use_count();
  Press(*State().ErrorExtraB);
  ASSERT_TRUE(RunUntil([&] { return ErrorPageShown(); }, 30.0));
  int settle = 0;
  ASSERT_TRUE(RunUntil([&] { return ++settle > 3; }));
  // Back to waiting for a choice: the scan and the attempt gave back every reference to the state
  // they took, no more (one given back twice frees the state under the panel's feet).
  EXPECT_EQ(flow->CurrentSetup.use_count(), owners);
  EXPECT_EQ(State().StreamCounts, (std::array<std::int32_t, 3>{40, 120, 39}));
  EXPECT_EQ(State().LiveStreamTests, 0);
  EXPECT_EQ(State().ErrorLabel->text(), T::kMessageStreams);
  const auto outcomes = EventsOf(10, 7);
  ASSERT_FALSE(outcomes.empty());
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(outcomes.back().Properties, T::kKeyCode)), T::kCodeStreams);
  EXPECT_EQ(std::get<bool>(*Telemetry::Find(outcomes.back().Properties, T::kKeySuccess)), false);
  EXPECT_EQ(LocalServiceConfig::Host(), LocalServiceConfig::DefaultHost());
}

TEST_F(ServiceSetupFlowTest, OneBuildAboveTheMaximumIsTooNew) {
  StartService("0.1.0.6");
  StartFlow();
  ASSERT_TRUE(Opened());
  Press(*State().ErrorExtraB);
  ASSERT_TRUE(RunUntil([&] { return flow->StepIndex == 1 && UiPanelBase::IsShown(*State().MismatchPanel); }));
  EXPECT_EQ(State().ResultLabel->text(), T::kTooNewResult);
  EXPECT_EQ(State().AcceptButton->text(), T::kUpdateAppText);
  const auto outcomes = EventsOf(10, 7);
  ASSERT_FALSE(outcomes.empty());
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(outcomes.back().Properties, T::kKeyCode)), T::kCodeTooNew);
  EXPECT_EQ(fake->RequestCount("GET /names"), 0);  // no setting asked of a service too new
  // Taking the update leaves the flow for the update page, reporting false.
  Press(*State().AcceptButton);
  ASSERT_TRUE(RunUntil([&] { return routine.IsFinished(); }));
  EXPECT_EQ(results, std::vector<bool>{false});
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.back(), T::kUpdatePageName);
}

// A scan that finds only a service without a name ends on the error page: the link button beside
// Search, which read "Searching…" while the scan ran, leads to the help link again.
TEST_F(ServiceSetupFlowTest, AfterAScanThatFindsNoNamedServiceTheLinkButtonReadsHelpAgain) {
  StartService("0.1.0", " ");
  StartFlow();
  ASSERT_TRUE(Opened());
  Press(*State().ErrorExtraB);
  ASSERT_TRUE(RunUntil([&] { return State().Busy; }));
  EXPECT_EQ(State().ActionButton->text(), T::kLinkSearchingText);
  ASSERT_TRUE(RunUntil([&] { return !State().Busy && UiPanelBase::IsShown(*State().ErrorExtraA); }));
  EXPECT_EQ(State().ErrorLabel->text(), T::kNoServiceMessage);
  EXPECT_TRUE(UiPanelBase::IsShown(*State().ActionButton));
  EXPECT_EQ(State().ActionButton->text(), T::kLinkText);
  EXPECT_EQ(State().ErrorExtraB->text(), T::kScanLabel);
  EXPECT_EQ(State().Link, T::kDefaultLink);
}

TEST_F(ServiceSetupFlowTest, ClosingDuringTheScanProbesNoFurtherHost) {
  StartService();
  // A service set up before on 127.0.0.4 is probed first and answers slowly; the close button is
  // pressed while it is probed, so the service on .2 (next in line) is never asked.
  fake_service::HttpServiceOptions slowOptions;
  slowOptions.Bind = "127.0.0.4";
  slowOptions.ServicePort = fake->ServicePort();
  slowOptions.ProbePort = fake->ProbePort();
  slowOptions.Identity = "Studio Four";
  slowOptions.Version = "0.1.0";
  fake_service::FakeHttpService slow(slowOptions);
  std::string error;
  ASSERT_TRUE(slow.Start(error)) << error;
  fake_service::RouteScript delay;
  delay.DelaySeconds = 0.5;
  slow.Script(std::string(local_service_protocol::kProbeRoute), delay);
  AppState::NavigationFlags.A = true;
  AppState::ServiceEndpoint.AddressB = "Studio Four";
  LocalServiceConfig::SetHost("127.0.0.4");
  StartFlow();
  ASSERT_TRUE(Opened());
  Press(*State().ErrorExtraB);
  ASSERT_TRUE(RunUntil([&] { return slow.Requests().size() >= 1; }));
  Press(flow->GetBarButton4());
  ASSERT_TRUE(RunUntil([&] { return routine.IsFinished(); }));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(UiPanelBase::IsShown(*State().SecondarySpinner));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(slow.RequestCount("GET " + std::string(local_service_protocol::kProbeRoute)), 1);
  EXPECT_TRUE(fake->Requests().empty());  // .2 never probed, and no re-check after closing
  EXPECT_EQ(slow.RequestCount("GET /names"), 0);
}

TEST_F(ServiceSetupFlowTest, KeepingTheSameServiceRunsBothRechecks) {
  StartService();
  AppState::NavigationFlags.A = true;
  AppState::ServiceEndpoint.AddressB = kServiceName;
  LocalServiceConfig::SetHost(kServiceHost);
  StartFlow();
  ASSERT_TRUE(Opened());
  EXPECT_TRUE(UiPanelBase::IsShown(*State().KeepButton));
  Press(*State().KeepButton);
  ASSERT_TRUE(RunUntil([&] { return routine.IsFinished(); }));
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(fake->RequestCount("GET " + std::string(local_service_protocol::kProbeRoute)), 1);
  EXPECT_EQ(fake->RequestCount("GET /names"), 1);
  EXPECT_FALSE(UiPanelBase::IsShown(flow->GetFooterRoot()));

  // Once the page's object is gone nothing keeps the run's state or the panel alive: the state
  // holds its host (here the panel itself) weakly.
  const std::weak_ptr<ServiceSetupState> state = flow->CurrentSetup;
  const std::weak_ptr<GuidedFlowPanel> panel = flow.shared();
  routine = engine::Coroutine();
  flow = nullptr;
  document_ = nullptr;
  engine::Object::DestroyImmediate(object_);
  object_ = nullptr;
  EXPECT_TRUE(state.expired());
  EXPECT_TRUE(panel.expired());
}

// A new run (nothing connected yet) with the service of an earlier run stored: the flow offers to
// keep it, and keeping it re-checks that the stored host still answers with the stored name (no
// search); then this run counts as connected. A service answering with another name is not taken.
class ServiceSetupRestartTest : public ServiceSetupFlowTest {
 protected:
  void KeepStored(const std::string& storedName) {
    StartService();
    AppState::NavigationFlags = NavigationFlagSet{};
    AppState::ServiceEndpoint.Reset();
    LocalServiceConfig::SetHost(kServiceHost);
    LocalServiceConfig::SetServiceName(storedName);
    StartFlow();
    ASSERT_TRUE(Opened());
    EXPECT_TRUE(State().WasConfigured);
    EXPECT_EQ(State().ConfiguredName, storedName);
    EXPECT_TRUE(UiPanelBase::IsShown(*State().KeepButton));
    Press(*State().KeepButton);
    ASSERT_TRUE(RunUntil([&] { return routine.IsFinished(); }));
    EXPECT_EQ(fake->RequestCount("GET " + std::string(local_service_protocol::kProbeRoute)), 1);
    EXPECT_TRUE(State().Candidates.empty());
    EXPECT_FALSE(AppState::NavigationFlags.B);
  }
};

TEST_F(ServiceSetupRestartTest, KeepingTheSameServiceConnectsThisRun) {
  KeepStored(kServiceName);
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_TRUE(AppState::NavigationFlags.A);
  EXPECT_EQ(AppState::ServiceEndpoint.AddressB, kServiceName);
  EXPECT_EQ(fake->RequestCount("GET /names"), 1);
}

TEST_F(ServiceSetupRestartTest, AServiceAnsweringWithAnotherNameIsNotKept) {
  KeepStored("Studio Nine");
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(AppState::NavigationFlags.A);
  EXPECT_EQ(AppState::ServiceEndpoint.AddressB, CoreTexts::kServiceAddressPlaceholder);
  ASSERT_FALSE(messages->Messages.empty());
  EXPECT_EQ(messages->Messages.back().Kind, MessageKind::Error);
}

}  // namespace
}  // namespace appweave::ui
