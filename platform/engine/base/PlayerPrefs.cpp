/*
 * Keeps typed preferences in one process-wide map and stores them as a JSON file with three
 * sections: ints, floats and strings. Public calls other than Reload go through Loaded, which
 * reads the file on first use. Setting and deleting change memory only; Save writes the whole map.
 * Reload clears the loaded flag, so the next call reads the file again. The shared store has no
 * lock, which is why calls must stay on one thread.
 */
#include "platform/engine/base/PlayerPrefs.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "platform/engine/base/Application.h"
#include "platform/engine/base/AtomicFile.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/JsonUtility.h"

namespace engine {

namespace {

constexpr const char* kFileName = "PlayerPrefs.json";
// Far above anything a preference store holds; a larger file is not read at all.
constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;

using Value = std::variant<int, float, std::string>;

// A key holds a single Value, so setting a float over an int replaces it and the key is saved in
// just one section.
struct Store {
  bool loaded = false;
  // Fixed when the store loads, so a later change of persistentDataPath takes effect only after
  // Reload.
  std::string path;
  // The transparent comparator lets find take a string_view without building a std::string.
  std::map<std::string, Value, std::less<>> values;
};

Store& TheStore() {
  static Store store;
  return store;
}

// Marks the store loaded before reading, so a missing or broken file is not tried again on each
// call. Sections are read as ints, floats, strings; a key with valid values in several of them
// keeps the last one read.
void Load(Store& store) {
  store.loaded = true;
  store.values.clear();
  store.path = Application::persistentDataPath() + "/" + kFileName;
  std::string error;
  const std::optional<std::string> text = internal::ReadWholeFile(store.path, kMaxFileBytes, error);
  if (!text) {
    // No file yet is the normal start: an empty store. A file that is there but cannot be read
    // (too large, no access, not a file) is reported, since the next Save replaces it.
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link counts as a file that is there and
    // gets the warning.
    if (::lstat(store.path.c_str(), &st) == 0) {
      Debug::LogWarning("PlayerPrefs: cannot read '" + store.path + "' (" + error +
                        "); starting with empty preferences");
    }
    return;
  }
  // With exceptions off, a syntax error yields a discarded value, which the is_object test rejects
  // just like a top-level array.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    Debug::LogWarning("PlayerPrefs: '" + store.path + "' is not a valid preference file; "
                      "starting with empty preferences");
    return;
  }
  size_t skipped = 0;
  if (auto it = doc.find("ints"); it != doc.end() && it->is_object()) {
    for (const auto& [key, v] : it->items()) {
      // A number written as 1.0 parses as floating point, so it is skipped here rather than
      // converted.
      if (v.is_number_integer() && v.get<long long>() >= std::numeric_limits<int>::min() &&
          v.get<long long>() <= std::numeric_limits<int>::max()) {
        store.values[key] = static_cast<int>(v.get<long long>());
      } else {
        ++skipped;
      }
    }
  }
  if (auto it = doc.find("floats"); it != doc.end() && it->is_object()) {
    for (const auto& [key, v] : it->items()) {
      // The range is tested on the double, because converting a value beyond float's range is
      // undefined. Whole numbers such as 2 are accepted; the null that Save writes for a
      // non-finite float is counted as skipped.
      if (v.is_number() && std::fabs(v.get<double>()) <=
                               static_cast<double>(std::numeric_limits<float>::max())) {
        store.values[key] = static_cast<float>(v.get<double>());
      } else {
        ++skipped;
      }
    }
  }
  if (auto it = doc.find("strings"); it != doc.end() && it->is_object()) {
    for (const auto& [key, v] : it->items()) {
      if (v.is_string()) {
        store.values[key] = v.get<std::string>();
      } else {
        ++skipped;
      }
    }
  }
  if (skipped > 0) {
    Debug::LogWarning("PlayerPrefs: skipped " + std::to_string(skipped) +
                      " malformed entries in '" + store.path + "'");
  }
}

Store& Loaded() {
  Store& store = TheStore();
  if (!store.loaded) Load(store);
  return store;
}

// Nothing is converted between kinds: after SetInt("a", 1), GetFloat("a", 5) returns 5.
template <class T>
std::optional<T> Get(std::string_view key) {
  Store& store = Loaded();
  const auto it = store.values.find(key);
  if (it == store.values.end()) return std::nullopt;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return std::nullopt;  // a value of another kind reads as absent
}

// Looks the key up first, so a std::string key is built only for a new entry. An existing value is
// replaced whole and may change kind.
void Set(std::string_view key, Value value) {
  Store& store = Loaded();
  auto it = store.values.find(key);
  if (it == store.values.end()) {
    store.values.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) { Set(key, value); }
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  return Get<int>(key).value_or(defaultValue);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) { Set(key, value); }
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  return Get<float>(key).value_or(defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  // The copy selects the string alternative and frees the caller from keeping its buffer alive.
  Set(key, std::string(value));
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  auto v = Get<std::string>(key);
  return v ? std::move(*v) : std::string(defaultValue);
}

// Ignores the value's kind, so a typed read can still give its default when this is true.
bool PlayerPrefs::HasKey(std::string_view key) {
  Store& store = Loaded();
  return store.values.find(key) != store.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  Store& store = Loaded();
  const auto it = store.values.find(key);
  // Erases by iterator, since std::map accepts other key types in erase only from C++23. An absent
  // key changes nothing.
  if (it != store.values.end()) store.values.erase(it);
}

// Loading first leaves the store marked as loaded, so the next call does not refill the emptied
// map from the file.
void PlayerPrefs::DeleteAll() { Loaded().values.clear(); }

bool PlayerPrefs::Save() {
  // Loading sets the path and brings in the stored values, so a Save as the very first call does
  // not write an empty store over them. Entries that Load skipped are not in the map and disappear
  // from the file once a save succeeds.
  Store& store = Loaded();
  nlohmann::ordered_json ints = nlohmann::ordered_json::object();
  nlohmann::ordered_json floats = nlohmann::ordered_json::object();
  nlohmann::ordered_json strings = nlohmann::ordered_json::object();
  for (const auto& [key, value] : store.values) {
    if (const int* i = std::get_if<int>(&value)) {
      ints[key] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
      // Non-finite floats have no JSON form; they are stored as null and read back as absent.
      // Finite ones go out in their shortest text, so the file shows 0.1, not 0.100000001490116.
      floats[key] = std::isfinite(*f) ? nlohmann::ordered_json(internal::FloatAsShortDouble(*f))
                                      : nlohmann::ordered_json();
    } else {
      strings[key] = std::get<std::string>(value);
    }
  }
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["ints"] = std::move(ints);
  doc["floats"] = std::move(floats);
  doc["strings"] = std::move(strings);
  // Invalid UTF-8 in a string is replaced rather than failing the whole save.
  const std::string text =
      doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  const std::string error = internal::WriteFileAtomically(store.path, text);
  if (!error.empty()) {
    Debug::LogError("PlayerPrefs: saving failed, the previous file is kept: " + error);
    return false;
  }
  return true;
}

void PlayerPrefs::Reload() {
  // Uses TheStore, because Loaded could read the file just to have its values dropped.
  Store& store = TheStore();
  store.loaded = false;
  store.values.clear();
}

// Only Load sets the path, so the store must be loaded before it is returned.
std::string PlayerPrefs::FilePath() { return Loaded().path; }

}  // namespace engine
