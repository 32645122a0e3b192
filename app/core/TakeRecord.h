// `TakeRecord`: one recorded take of the workspace: snapshots of the settings, body proportions
// and avatar it was recorded with, the root-relative paths of its five data files (the first is
// the recorded packet store, replaced by the post-processed store once post-processing stored
// it), the marks the post-processing queue writes, and its creation time. Serialised with the
// workspace index under the member names below. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "app/avatar/seams/AppCoreSeam.h"
#include "app/core/AppSettings.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/TakeDetails.h"
#include "app/core/TakeSideRecords.h"
#include "app/core/seams/AvatarDescriptorRecord.h"

namespace appweave {

class TakeRecord : public IdentifiedObject, public ITakeRecord {
 public:
  // A fresh Id, default settings and details snapshots, no avatar.
  TakeRecord();

  std::shared_ptr<AppSettings> SettingsSnapshot;                // 1
  std::shared_ptr<TakeDetails> DetailsSnapshot;                 // 2
  std::shared_ptr<AvatarDescriptorRecord> AvatarSnapshot;       // 3 null: the take is empty
  std::string DataPath;                                         // 4
  std::string DataPath2;                                        // 5
  std::string DataPath3;                                        // 6
  std::string DataPath4;                                        // 7
  std::string DataPath5;                                        // 8
  bool HasRawMotion = false;                                    // 9
  std::string HandSourceText;                                   // 10
  std::shared_ptr<TakeEndpointInfo> RecordA;                    // 11
  std::shared_ptr<TakeFloatSeries> RecordB;                     // 12
  std::shared_ptr<TakePointSeries> RecordC;                     // 13
  std::shared_ptr<TakeCaptureState> RecordD;                    // 14
  std::string Reference;                                        // 15 recording application version
  std::string PostprocessMark;                                  // 16
  std::string PipelineVersion;                                  // 17 empty: not post-processed
  std::string HandWristSource;                                  // 18
  std::int64_t CreatedTime = 0;                                 // 19 Unix seconds; 0: not recorded

  // The five data paths in order (by reference, for loops over them).
  std::array<std::string*, 5> DataPaths();
  std::array<const std::string*, 5> DataPaths() const;

  // True when the take has no avatar snapshot.
  bool IsEmpty() const override { return AvatarSnapshot == nullptr; }
  // PipelineVersion differs from the empty text.
  bool IsPostprocessed() const { return !PipelineVersion.empty(); }
  // CreatedTime when set; otherwise the last-write time of the data file resolved against the
  // current workspace, or 1601-01-01 00:00 UTC when it is missing.
  std::chrono::system_clock::time_point GetTimestamp() const;

  static constexpr auto JsonFields() {
    using T = TakeRecord;
    using engine::JsonField;
    return std::tuple_cat(
        IdentityFields(),
        std::tuple{JsonField("SettingsSnapshot", &T::SettingsSnapshot), JsonField("DetailsSnapshot", &T::DetailsSnapshot),
                   JsonField("AvatarSnapshot", &T::AvatarSnapshot), JsonField("DataPath", &T::DataPath),
                   JsonField("DataPath2", &T::DataPath2), JsonField("DataPath3", &T::DataPath3),
                   JsonField("DataPath4", &T::DataPath4), JsonField("DataPath5", &T::DataPath5),
                   JsonField("HasRawMotion", &T::HasRawMotion), JsonField("HandSourceText", &T::HandSourceText),
                   JsonField("RecordA", &T::RecordA), JsonField("RecordB", &T::RecordB),
                   JsonField("RecordC", &T::RecordC), JsonField("RecordD", &T::RecordD),
                   JsonField("Reference", &T::Reference), JsonField("PostprocessMark", &T::PostprocessMark),
                   JsonField("PipelineVersion", &T::PipelineVersion), JsonField("HandWristSource", &T::HandWristSource),
                   JsonField("CreatedTime", &T::CreatedTime)});
  }
};

// `ClipInfoRecord`: one more record of the same family; only its own accessors use it.
class ClipInfoRecord : public IdentifiedObject {
 public:
  ClipInfoRecord();

  std::string Text;
  std::int32_t Version = 1;
  std::int64_t Stamp = 0;
  std::int32_t FrameCount = 0;  // frames at 60 per second
  bool FlagA = false;
  bool FlagB = false;
  std::shared_ptr<TakeDetails> Details;
  std::shared_ptr<AvatarDescriptorRecord> Avatar;
  std::int64_t Stamp2 = 0;
  std::vector<std::int32_t> ListA;
  std::vector<std::int32_t> ListB;

  // FrameCount / 60, seconds.
  float Duration() const { return static_cast<float>(FrameCount) / 60.0f; }
  const std::shared_ptr<AvatarDescriptorRecord>& GetAvatar() const { return Avatar; }

  static constexpr auto JsonFields() {
    using T = ClipInfoRecord;
    using engine::JsonField;
    return std::tuple_cat(IdentityFields(),
                          std::tuple{JsonField("Text", &T::Text), JsonField("Version", &T::Version),
                                     JsonField("Stamp", &T::Stamp), JsonField("FrameCount", &T::FrameCount),
                                     JsonField("FlagA", &T::FlagA), JsonField("FlagB", &T::FlagB),
                                     JsonField("Details", &T::Details), JsonField("Avatar", &T::Avatar),
                                     JsonField("Stamp2", &T::Stamp2), JsonField("ListA", &T::ListA),
                                     JsonField("ListB", &T::ListB)});
  }
};

}  // namespace appweave
