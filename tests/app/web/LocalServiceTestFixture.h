// The fixture of the local-service client's tests: a fake service on a loopback address of the
// test's own (127.0.0.N, free ports), the client installed to reach it with that address as the
// stored host, and a behaviour to run the routines on. Frames are 1/60 s of game and real time;
// the wall clock also moves so that the transfers progress.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "app/tracking/LocalServiceConfig.h"
#include "app/tracking/LocalServiceJsonSettings.h"
#include "app/web/LocalServiceProtocol.h"
#include "app/web/WebServicesInstall.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tools/fake_tracking_service/FakeHttpService.h"

namespace appweave::test_support {

class RequestHost : public engine::MonoBehaviour {};

// Starts a fake on address (a loopback address of the test's own; ports picked free), hands the
// client options that reach its ports to install, and stores the address as the service host.
inline std::unique_ptr<fake_service::FakeHttpService> StartLoopbackFake(
    const std::string& address, fake_service::HttpServiceOptions options,
    const std::function<void(LocalServiceClientOptions)>& install) {
  options.Bind = address;
  options.ServicePort = 0;
  options.ProbePort = 0;
  auto fake = std::make_unique<fake_service::FakeHttpService>(options);
  std::string error;
  EXPECT_TRUE(fake->Start(error)) << error;
  LocalServiceClientOptions client;
  client.PortOverrides = {{local_service_protocol::kServicePort, fake->ServicePort()},
                          {local_service_protocol::kProbePort, fake->ProbePort()}};
  install(client);
  LocalServiceConfig::SetHost(address);
  return fake;
}

// Runs frames of 1/60 s until done() or about `seconds` of wall time (the transfers run on
// threads, so the wall clock moves too); false on time-out.
inline bool RunFramesUntil(const std::function<bool()>& done, double seconds = 10.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engine::PlayerLoop::RunFrame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class LocalServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    host_ = engine::GameObject::Create("requests")->AddComponent<RequestHost>();
  }
  void TearDown() override {
    LocalServiceClientSeam::Install(nullptr);
    LocalServiceJsonSettings::SuccessOverride = false;
    LocalServiceConfig::SetHost("");
    engine::PlayerLoop::Reset();
  }

  // Starts a fake on 127.0.0.<n> (the test's own address; ports picked free), stores that address
  // as the service host and installs the client with the fake's ports.
  void StartFake(int n, fake_service::HttpServiceOptions options = {}) {
    address_ = "127.0.0." + std::to_string(n);
    fake_ = StartLoopbackFake(address_, std::move(options),
                              [](LocalServiceClientOptions client) { InstallWebServices(std::move(client)); });
    ASSERT_TRUE(fake_->ServicePort() > 0);
  }

  // Runs frames until done() or about `seconds` of wall time; false on time-out.
  bool RunUntil(const std::function<bool()>& done, double seconds = 10.0) { return RunFramesUntil(done, seconds); }

  // Starts routine and runs frames until it has finished.
  bool Run(engine::IEnumerator routine, double seconds = 10.0) {
    const engine::Coroutine handle = host_->StartCoroutine(std::move(routine));
    return RunUntil([&] { return handle.IsFinished(); }, seconds);
  }

  // "http://127.0.0.N:<fake port>" of the given protocol port.
  std::string Base(int protocolPort) const {
    const int port = protocolPort == local_service_protocol::kProbePort ? fake_->ProbePort() : fake_->ServicePort();
    return "http://" + address_ + ":" + std::to_string(port);
  }

  std::string address_;
  std::unique_ptr<fake_service::FakeHttpService> fake_;
  engine::Ref<RequestHost> host_;
};

}  // namespace appweave::test_support
