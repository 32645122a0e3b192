#include "app/tracking/LocalServiceConfig.h"

#include <mutex>
#include <optional>

#include "app/tracking/LinkConstants.h"

namespace appweave {
namespace {

struct StoredHost {
  std::mutex mutex;
  std::optional<std::string> value;
};

StoredHost& Storage() {
  static StoredHost storage;
  return storage;
}

}  // namespace

std::string LocalServiceConfig::Host() {
  StoredHost& storage = Storage();
  std::lock_guard<std::mutex> lock(storage.mutex);
  return storage.value ? *storage.value : DefaultHost();
}

void LocalServiceConfig::SetHost(const std::string& host) {
  StoredHost& storage = Storage();
  std::lock_guard<std::mutex> lock(storage.mutex);
  if (host.empty()) {
    storage.value.reset();
  } else {
    storage.value = host;
  }
}

std::string LocalServiceConfig::PreferenceKey() {
  return std::string(link_constants::kLocalServiceHostKey);
}

std::string LocalServiceConfig::DefaultHost() {
  return std::string(link_constants::kLocalServiceDefaultHost);
}

}  // namespace appweave
