#pragma once

// A value of any type the engine's JsonUtility can serialise (numbers, text, declared records,
// vectors of those), kept in the preference store as the pretty-printed JSON of a one-member
// wrapper: {"value": ...}. The wrapper keeps plain numbers, texts and arrays under one member name
// too. Get reads the default when the key is absent, when the stored text is empty and when the
// stored object lacks the member; a stored text that is not JSON makes Get throw the JSON
// utility's engine::ArgumentException.

#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "app/foundation/StoredValue.h"
#include "platform/engine/base/JsonField.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/base/PlayerPrefs.h"

namespace appweave {

// The serialisable record around a stored JSON value.
template <typename T>
struct JsonValueWrapper {
  T value{};
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("value", &JsonValueWrapper::value)};
  }
};

template <typename T>
class JsonStoredValue : public StoredValue<T> {
 public:
  JsonStoredValue(std::string key, T defaultValue)
      : StoredValue<T>(std::move(key), std::move(defaultValue), &Write, &Read, &Text) {}

  // The raw stored text (empty when the key is absent).
  std::string GetStoredText() const { return engine::PlayerPrefs::GetString(this->Key()); }

 private:
  static void Write(std::string_view key, const T& value) {
    JsonValueWrapper<T> wrapper;
    wrapper.value = value;
    engine::PlayerPrefs::SetString(key, engine::JsonUtility::ToJson(wrapper, /*prettyPrint=*/true));
  }

  static T Read(std::string_view key, const T& defaultValue) {
    JsonValueWrapper<T> wrapper;
    wrapper.value = defaultValue;
    const std::string defaultText = engine::JsonUtility::ToJson(wrapper, /*prettyPrint=*/true);
    engine::JsonUtility::FromJsonOverwrite(engine::PlayerPrefs::GetString(key, defaultText),
                                           wrapper);
    return std::move(wrapper.value);
  }

  static std::string Text(const T& value) {
    JsonValueWrapper<T> wrapper;
    wrapper.value = value;
    return engine::JsonUtility::ToJson(wrapper);
  }
};

}  // namespace appweave
