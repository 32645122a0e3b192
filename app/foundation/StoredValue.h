#pragma once

// A value kept in the engine's preference store (engine::PlayerPrefs) under one key, with a
// default for when the key is absent. There is no cache: every Get reads the store and every Set
// writes it (the engine persists the store). The variants fix how each type is put into the store:
//
//   StoredInt      int32 entry; default always 0
//   StoredString   string entry
//   StoredFloat    float entry
//   StoredBool     int entry holding 0 for true and 1 for false; any other stored integer reads
//                  false, an absent key reads the default
//   StoredColor    string entry holding the colour's compact JSON text   (StoredColor.h)
//   JsonStoredValue<T>  string entry holding pretty JSON of a one-member wrapper
//   (JsonStoredValue.h)
//
// Owners of settings choose their own keys. Main thread only, as the preference store requires.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/base/PlayerPrefs.h"

namespace appweave {

template <typename T>
class StoredValue {
 public:
  using WriteFunction = void (*)(std::string_view key, const T& value);
  using ReadFunction = T (*)(std::string_view key, const T& defaultValue);
  using TextFunction = std::string (*)(const T& value);

  // The stored value, or the default when the key is absent.
  T Get() const { return read_(key_, default_); }
  // Writes the value to the store at once (the store is not flushed to disk here).
  void Set(const T& value) const { write_(key_, value); }
  // Removes the key; later reads give the default.
  void Delete() const { engine::PlayerPrefs::DeleteKey(key_); }
  bool HasKey() const { return engine::PlayerPrefs::HasKey(key_); }

  const std::string& Key() const { return key_; }
  const T& Default() const { return default_; }

  // The text form of Get().
  std::string ToString() const { return text_(Get()); }

 protected:
  StoredValue(std::string key, T defaultValue, WriteFunction write, ReadFunction read,
              TextFunction text)
      : key_(std::move(key)),
        default_(std::move(defaultValue)),
        write_(write),
        read_(read),
        text_(text) {}

 private:
  std::string key_;
  T default_;
  WriteFunction write_;
  ReadFunction read_;
  TextFunction text_;
};

class StoredInt : public StoredValue<std::int32_t> {
 public:
  explicit StoredInt(std::string key);
};

class StoredString : public StoredValue<std::string> {
 public:
  StoredString(std::string key, std::string defaultValue);
};

class StoredFloat : public StoredValue<float> {
 public:
  StoredFloat(std::string key, float defaultValue);
};

class StoredBool : public StoredValue<bool> {
 public:
  StoredBool(std::string key, bool defaultValue);
};

}  // namespace appweave
