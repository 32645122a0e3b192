// Finds the instances of one DNS-SD service type on the local network with multicast DNS: one UDP
// socket, a background receiver thread, a PTR query on every local IPv4 interface repeated about
// once a second, and at the end a list of services and of usable IPv4 addresses.
// The probe is stepped by the caller once per engine frame (BeginProbe, then Tick until it returns
// false), so an engine coroutine or a test can drive it. Responses are parsed defensively: every
// read is bounded by the datagram, compression loops end after 32 pointers, and the number of
// instances, hosts, addresses and text entries kept per run is capped.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/tracking/DiscoveredService.h"
#include "app/tracking/DnsConstants.h"
#include "app/tracking/LinkConstants.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

struct ServerDiscoverySocketOptions {
  std::uint16_t BindPort = link_constants::kMulticastDnsPort;  // 0: an ephemeral port (tests)
  std::string Destination = std::string(link_constants::kMulticastDnsGroup);
  std::uint16_t DestinationPort = link_constants::kMulticastDnsPort;
  bool UseInterfaces = true;              // send on (and join on) every local IPv4 interface
  // Keep loopback addresses (127.x) in the results: only for a responder on this machine that
  // names loopback services (tests); a network's answers never should.
  bool KeepLoopback = false;
};

class ServerDiscovery {
 public:
  static constexpr std::size_t kMaxInstances = 256;
  static constexpr std::size_t kMaxHosts = 256;
  static constexpr std::size_t kMaxAddressesPerHost = 16;
  static constexpr std::size_t kMaxTxtEntries = 64;
  // Longest name text ReadName builds: a DNS name has at most 255 bytes, and compression
  // pointers must not let a 4 KiB datagram expand into names of hundreds of kilobytes.
  static constexpr std::size_t kMaxNameText = dns::kMaxNameBytes;

  // serviceType: dotted DNS-SD type, e.g. "_mocap._tcp"; ".local." is appended when missing.
  explicit ServerDiscovery(std::string serviceType,
                           ServerDiscoverySocketOptions socketOptions = {});
  ~ServerDiscovery();
  ServerDiscovery(const ServerDiscovery&) = delete;
  ServerDiscovery& operator=(const ServerDiscovery&) = delete;

  // The routine of one run of `duration` seconds on scaled engine time (not started). Disposing
  // of it while it waits ends the run as FinishProbe does. The discovery must outlive it.
  engine::IEnumerator CreateProbeRoutine(float duration);

  // Starts a run of `duration` seconds at engine time `now`: clears the previous results, opens
  // the socket, starts the receiver and sends the query. Returns false when no socket could be
  // opened (the run has then ended). Throws std::invalid_argument for a label of 64 bytes or more.
  bool BeginProbe(float now, float duration);
  // One engine frame of a run; returns false once the run has finished and published results.
  bool Tick(float now);
  // Ends a run at once: stops the receiver (socket shut down, thread joined at most 1000 ms, then
  // closed) and publishes the results. Safe to call when no run is active.
  void FinishProbe();

  const std::string& ServiceName() const { return serviceName_; }
  const std::vector<std::string>& Addresses() const { return addresses_; }
  const std::vector<DiscoveredService>& Services() const { return services_; }
  int QueriesSent() const { return queriesSent_; }
  // True between BeginProbe and the end of the run (receiver thread alive).
  bool IsActive() const { return active_; }
  // Instances collected so far in the current run (any thread).
  std::size_t PendingInstanceCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return instances_.size();
  }

  // The PTR query datagram for the service name.
  std::vector<std::uint8_t> BuildQuery() const;
  // Parses one response datagram from `sender` (IPv4 text) into the working maps.
  void ParseResponse(std::span<const std::uint8_t> bytes, const std::string& sender);
  // Builds the result lists from the working maps (BuildResults under the lock).
  void PublishResults();

  // Reads a possibly compressed name at `position` (advanced past it); never reads outside
  // `bytes`. The text collected so far is returned when the walk ends early, also when the next
  // label would make it longer than kMaxNameText.
  static std::string ReadName(std::span<const std::uint8_t> bytes, std::size_t& position);
  static bool IsUsableAddress(const std::string& text);
  static void MovePrefixedLast(std::vector<std::string>& list);

 private:
  bool IsServiceName(const std::string& name) const;
  // IsUsableAddress, or a loopback address when the options keep them.
  bool IsKeptAddress(const std::string& text) const;
  bool IsInstanceName(const std::string& name) const;
  ServiceInstanceRecord* GetOrAddInstance(const std::string& name, const std::string& sender);
  bool OpenSocket();
  void SendQuery();
  void ReceiveLoop();

  std::string serviceName_;
  ServerDiscoverySocketOptions socketOptions_;
  std::mutex mutex_;
  std::vector<ServiceInstanceRecord> instances_;  // insertion order, names compared ignoring case
  std::vector<std::pair<std::string, std::vector<std::string>>> hostAddresses_;
  std::vector<std::string> addresses_;
  std::vector<DiscoveredService> services_;

  std::vector<std::string> localAddresses_;
  std::vector<std::uint8_t> query_;
  int socket_ = -1;
  std::thread receiver_;
  std::atomic<bool> running_{false};
  bool active_ = false;
  float deadline_ = 0.0f;
  float waitEnd_ = 0.0f;
  int queriesSent_ = 0;
};

}  // namespace appweave
