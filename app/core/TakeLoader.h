// The range copy of one packet store of a take, generic over the message type: every message of
// the store is paired with its index, keyed by the caller's key function, and the messages whose
// keys lie between the fractions (r0, r1) of the store's key span are written, in store order,
// into a new store. Also the small pairing, key and range functions the selection is made of.
// Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/FrameWindow.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/foundation/PacketStoreWriter.h"
#include "app/foundation/TypedPacketStoreWriter.h"
#include "platform/engine/base/Application.h"

namespace appweave::TakeLoader {

// An element and its position in its sequence (from 0).
template <typename T>
struct IndexPair {
  T Item;
  std::int32_t Index = 0;
};

template <typename T>
IndexPair<T> MakeIndexPair(T item, std::int32_t index) {
  return IndexPair<T>{std::move(item), index};
}

template <typename T>
const T& PairItem(const IndexPair<T>& pair) {
  return pair.Item;
}

// The type name of T's stores; a shared pointer stores its element type.
template <typename T>
std::string StoreTypeName() {
  if constexpr (requires { typename T::element_type; }) {
    return PacketItemTypeName<typename T::element_type>();
  } else {
    return PacketItemTypeName<T>();
  }
}

template <typename T>
struct KeyHolder {
  std::function<double(const IndexPair<T>&)> Key;
  double KeyOf(const IndexPair<T>& pair) const { return Key(pair); }
};

// Low <= key <= High, both inclusive; a NaN key is never in range.
template <typename T>
struct RangeHolder {
  double Low = 0.0;
  double High = 0.0;
  KeyHolder<T> Keys;
  bool InRange(const IndexPair<T>& pair) const {
    const double key = Keys.KeyOf(pair);
    return Low <= key && key <= High;
  }
};

// Copies the messages of the store at relativePath (root-relative in the current workspace)
// whose keys lie in [kmin + (kmax - kmin) r0, kmin + (kmax - kmin) r1] into a new store, opened
// empty, filled in store order and closed. The new store is "<type name>.packets.bin" in
// outputFolder, or in the temporary folder (T's typed store) when outputFolder is empty. A null or
// empty relative path and an empty store give an empty store. The path is confined to the
// workspace (absolute paths and ".." are refused with InvalidDataError); read errors propagate
// before the output is touched; write errors stay in the returned writer's LastError. With
// RangeRule::Frames the records kept are instead those at the positions (store order) of the
// frame window of (r0, r1) over the store's record count.
// The same within the given workspace.
template <typename T>
std::unique_ptr<PacketStoreWriter> ExtractRangeIn(const Workspace& workspace, const std::string& relativePath,
                                                  typename PacketStoreReader<T>::Decoder parser,
                                                  std::function<double(const IndexPair<T>&)> key,
                                                  PacketEncoder<T> encoder, float r0, float r1,
                                                  const std::string& outputFolder = {},
                                                  RangeRule rule = RangeRule::Time) {
  if (!encoder) throw ArgumentMissingError("ExtractRange: encoder is missing");
  // The decoded messages are moved out of the reader, each record's bytes dropped as it goes, and
  // the selection is kept as positions in the list: no second copy of the messages is made.
  std::vector<IndexPair<T>> list;
  std::vector<std::size_t> selection;
  if (!relativePath.empty()) {
    const std::string path = StoragePaths::ResolveRelative(workspace, relativePath);
    {
      PacketStoreReader<T> reader(path, std::move(parser));
      std::vector<PacketStoreRecord<T>> records = reader.TakeRecords();
      list.reserve(records.size());
      std::int32_t index = 0;
      for (auto& record : records) {
        list.push_back(MakeIndexPair(std::move(record.Message), index++));
        std::vector<std::uint8_t>().swap(record.Bytes);
      }
    }
    if (rule == RangeRule::Frames) {
      const FrameWindow window = FrameWindow::Of(static_cast<std::int64_t>(list.size()), r0, r1);
      for (std::int64_t i = window.First; i < window.End; ++i) selection.push_back(static_cast<std::size_t>(i));
    } else if (!list.empty()) {
      const KeyHolder<T> keys{std::move(key)};
      double kmax = keys.KeyOf(list.front());
      double kmin = kmax;
      for (const auto& pair : list) kmax = std::max(kmax, keys.KeyOf(pair));
      for (const auto& pair : list) kmin = std::min(kmin, keys.KeyOf(pair));
      const double span = kmax - kmin;
      const RangeHolder<T> range{kmin + span * static_cast<double>(r0), kmin + span * static_cast<double>(r1), keys};
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (range.InRange(list[i])) selection.push_back(i);
      }
    }
  }
  const std::string folder = outputFolder.empty() ? engine::Application::temporaryCachePath() : outputFolder;
  auto writer = std::make_unique<PacketStoreWriter>(folder + "/" + StoreTypeName<T>() + ".packets.bin");
  writer->Open();
  for (const std::size_t i : selection) writer->WriteRecord(encoder(PairItem(list[i])));
  try {
    writer->Close();
  } catch (const std::exception&) {
    // Held as the writer's LastError for the caller to inspect.
  }
  return writer;
}

template <typename T>
std::unique_ptr<PacketStoreWriter> ExtractRange(const std::string& relativePath,
                                                typename PacketStoreReader<T>::Decoder parser,
                                                std::function<double(const IndexPair<T>&)> key,
                                                PacketEncoder<T> encoder, float r0, float r1,
                                                const std::string& outputFolder = {}) {
  const std::shared_ptr<Workspace> workspace = AppState::CurrentWorkspace;
  if (!workspace) throw InvalidOperationError("ExtractRange needs a current workspace");
  return ExtractRangeIn<T>(*workspace, relativePath, std::move(parser), std::move(key), std::move(encoder), r0, r1,
                           outputFolder);
}

}  // namespace appweave::TakeLoader
