/*
 * Stores, reads and deletes texts by key through either libsecret or an in-process map, with one
 * shared StoreState deciding which. Get, Set, Delete and backend all pass through Chosen, which
 * probes the service once and keeps the answer. UseMemoryOnly and Reset write the state directly,
 * so neither starts a probe. A failed libsecret call is logged and returned as nullopt or false;
 * it does not switch the backend to memory.
 */
#include "platform/credentials/CredentialStore.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "platform/engine/base/Debug.h"

namespace engine {

namespace {

// Every entry carries the key as its one attribute.
const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema made{};  // the attribute list ends at the first entry without a name
    made.name = "appweave.Credential";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  return &schema;
}

// libsecret hands over a GError that the caller must free. unique_ptr skips the deleter for null,
// so the success path needs no special case.
struct ErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

struct StoreState {
  bool chosen = false;
  CredentialStore::Backend backend = CredentialStore::Backend::Memory;
  // The transparent comparator lets find take a string_view without building a std::string first.
  std::map<std::string, std::string, std::less<>> memory;
};

StoreState& State() {
  static StoreState state;
  return state;
}

// Whether the Secret Service answers: a session bus is named and a session with the service
// opens. Without a named bus nothing is launched (no auto-started bus, no waiting).
bool SecretServiceAnswers() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || *bus == '\0') return false;
  GError* raw = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
  ErrorPtr error(raw);
  if (service == nullptr) return false;
  // Read while the reference is still held: the algorithms string belongs to the service and is
  // null when no session is open.
  const bool open = secret_service_get_session_algorithms(service) != nullptr;
  g_object_unref(service);
  return open && !error;
}

StoreState& Chosen() {
  StoreState& state = State();
  if (!state.chosen) {
    // Set whichever way the probe ends, so a failed probe is not repeated, nor its warning logged
    // again, until Reset.
    state.chosen = true;
    if (SecretServiceAnswers()) {
      state.backend = CredentialStore::Backend::SecretService;
    } else {
      state.backend = CredentialStore::Backend::Memory;
      Debug::LogWarning("Credential store: no Secret Service on this session; sign-ins are kept in memory for this run only");
    }
  }
  return state;
}

// Takes the key but not the text, so a stored secret cannot reach the log from here. A null error
// is allowed, since Set can fail without one.
void LogFailure(const char* what, std::string_view key, const GError* error) {
  Debug::LogError(std::string("Credential store: cannot ") + what + " \"" + std::string(key) + "\": " +
                  (error != nullptr && error->message != nullptr ? error->message : "unknown error"));
}

}  // namespace

std::optional<std::string> CredentialStore::Get(std::string_view key) {
  StoreState& state = Chosen();
  if (state.backend == Backend::Memory) {
    const auto found = state.memory.find(key);
    if (found == state.memory.end()) return std::nullopt;
    return found->second;
  }
  const std::string name(key);
  GError* raw = nullptr;
  // The trailing nullptr ends the variadic attribute list. The key is copied into name because a
  // string_view need not be null-terminated.
  gchar* text = secret_password_lookup_sync(Schema(), nullptr, &raw, "key", name.c_str(), nullptr);
  ErrorPtr error(raw);
  // The lookup returns null both on failure and when nothing matches; only the error tells them
  // apart, so it is checked first.
  if (error) {
    LogFailure("read", key, error.get());
    return std::nullopt;
  }
  if (text == nullptr) return std::nullopt;
  std::string value(text);
  secret_password_free(text);
  return value;
}

bool CredentialStore::Set(std::string_view key, std::string_view text) {
  StoreState& state = Chosen();
  if (state.backend == Backend::Memory) {
    state.memory.insert_or_assign(std::string(key), std::string(text));
    return true;
  }
  const std::string name(key);
  const std::string value(text);
  const std::string label = "appweave: " + name;
  GError* raw = nullptr;
  const gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                                     nullptr, &raw, "key", name.c_str(), nullptr);
  ErrorPtr error(raw);
  if (!stored || error) {
    LogFailure("store", key, error.get());
    return false;
  }
  return true;
}

bool CredentialStore::Delete(std::string_view key) {
  StoreState& state = Chosen();
  if (state.backend == Backend::Memory) {
    const auto found = state.memory.find(key);
    if (found != state.memory.end()) state.memory.erase(found);
    return true;
  }
  const std::string name(key);
  GError* raw = nullptr;
  // The result is ignored because it is also false when nothing matched; only an error counts as
  // failure, so deleting an absent key returns true.
  secret_password_clear_sync(Schema(), nullptr, &raw, "key", name.c_str(), nullptr);
  ErrorPtr error(raw);
  if (error) {
    LogFailure("delete", key, error.get());
    return false;
  }
  return true;
}

CredentialStore::Backend CredentialStore::backend() { return Chosen().backend; }

void CredentialStore::UseMemoryOnly() {
  StoreState& state = State();
  state.chosen = true;
  state.backend = Backend::Memory;
  // Empties the map only; entries already held by the Secret Service stay there.
  state.memory.clear();
}

void CredentialStore::Reset() {
  StoreState& state = State();
  state.chosen = false;
  state.backend = Backend::Memory;
  state.memory.clear();
}

}  // namespace engine
