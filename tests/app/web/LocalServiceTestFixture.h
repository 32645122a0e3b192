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
    options.Bind = address_;
    options.ServicePort = 0;
    options.ProbePort = 0;
    fake_ = std::make_unique<fake_service::FakeHttpService>(options);
    std::string error;
    ASSERT_TRUE(fake_->Start(error)) << error;
    LocalServiceClientOptions client;
    client.PortOverrides = {{local_service_protocol::kServicePort, fake_->ServicePort()},
                            {local_service_protocol::kProbePort, fake_->ProbePort()}};
    InstallWebServices(client);
    LocalServiceConfig::SetHost(address_);
  }

  // Runs frames until done() or about `seconds` of wall time; false on time-out.
  bool RunUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine::PlayerLoop::RunFrame(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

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
