#include "app/tracking/LocalServiceConfig.h"

#include "app/tracking/LinkConstants.h"
#include "platform/engine/base/PlayerPrefs.h"

namespace appweave {

const StoredString& LocalServiceConfig::HostValue() {
  static const StoredString value{std::string(link_constants::kLocalServiceHostKey),
                                  std::string(link_constants::kLocalServiceDefaultHost)};
  return value;
}

std::string LocalServiceConfig::Host() { return HostValue().Get(); }

void LocalServiceConfig::SetHost(const std::string& host) {
  if (host.empty()) {
    engine::PlayerPrefs::DeleteKey(link_constants::kLocalServiceHostKey);
  } else {
    HostValue().Set(host);
  }
}

std::string LocalServiceConfig::PreferenceKey() {
  return std::string(link_constants::kLocalServiceHostKey);
}

std::string LocalServiceConfig::DefaultHost() {
  return std::string(link_constants::kLocalServiceDefaultHost);
}

}  // namespace appweave
