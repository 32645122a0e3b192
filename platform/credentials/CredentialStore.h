#pragma once
// The platform's protected credential storage: one text per key, kept by the desktop's Secret
// Service (the session keyring, reached over D-Bus through libsecret), never in a file of ours.
//
// The backend is chosen at the first call: the Secret Service when the session bus is there and
// a session with the service opens; otherwise memory for the rest of the run (logged once as a
// warning), so a machine without a keyring still signs in, but forgets it at exit. Texts are
// never logged. Main thread only (the calls block on local D-Bus round trips).

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class CredentialStore {
 public:
  enum class Backend { SecretService, Memory };

  CredentialStore() = delete;

  // The text stored under key; none when nothing is (or the store could not be read, logged).
  static std::optional<std::string> Get(std::string_view key);
  // Stores text under key, replacing what was there. False (logged) when it could not.
  static bool Set(std::string_view key, std::string_view text);
  // Removes key. True when nothing is stored under it afterwards.
  static bool Delete(std::string_view key);

  // The backend in use (chosen now when no call has chosen it yet).
  static Backend backend();
  // From now on memory only, emptied (tests, and runs that must not touch the keyring).
  static void UseMemoryOnly();
  // Forgets the choice and the memory: the next call chooses again.
  static void Reset();
};

}  // namespace engine
