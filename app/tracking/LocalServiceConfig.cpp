#include "app/tracking/LocalServiceConfig.h"

#include "app/tracking/LinkConstants.h"
#include "platform/engine/runtime/PlayerPrefs.h"

namespace appweave {

std::string LocalServiceConfig::Host() {
  return engine::PlayerPrefs::GetString(link_constants::kLocalServiceHostKey,
                                        link_constants::kLocalServiceDefaultHost);
}

void LocalServiceConfig::SetHost(const std::string& host) {
  if (host.empty()) {
    engine::PlayerPrefs::DeleteKey(link_constants::kLocalServiceHostKey);
  } else {
    engine::PlayerPrefs::SetString(link_constants::kLocalServiceHostKey, host);
  }
}

std::string LocalServiceConfig::PreferenceKey() {
  return std::string(link_constants::kLocalServiceHostKey);
}

std::string LocalServiceConfig::DefaultHost() {
  return std::string(link_constants::kLocalServiceDefaultHost);
}

}  // namespace appweave
