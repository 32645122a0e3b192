// The main studio panel's text operations' fixed texts: element path names for usage events, the
// import report's text (said of a file the loader refused), the import overlay and the question
// after refused files, the avatar import's file filter.
#pragma once

namespace appweave::MainStudioTexts {

// Element path names: inner parts of a control (this prefix, or one of the two names) are passed
// over; the group is the first ancestor whose name begins with the group prefix.
inline constexpr const char* kInnerPrefix = "slider-row-";
inline constexpr const char* kInnerName1 = "options-body";
inline constexpr const char* kInnerName2 = "options-placeholder";
inline constexpr const char* kGroupPrefix = "options-";
inline constexpr const char* kPathSeparator = ".";
// The import report: "<before><file name><after><line><line end><separator>...".
inline constexpr const char* kReportBefore = "Could not import ";
inline constexpr const char* kReportAfter = ": ";
inline constexpr const char* kReportLineEnd = ".";
inline constexpr const char* kReportSeparator = " ";
inline constexpr const char* kNoReport = "the loader gave no reason";
// The import overlay: "<before><file name>".
inline constexpr const char* kImportingBefore = "Importing ";
// The question after refused files: its title for one file, or "<n><of><count><files>", and its
// two buttons.
inline constexpr const char* kRefusedTitleOne = "The file was not imported";
inline constexpr const char* kRefusedTitleOf = " of ";
inline constexpr const char* kRefusedTitleFiles = " files were not imported";
inline constexpr const char* kRetryButton = "Try again";
inline constexpr const char* kCloseButton = "Close";
// The import file filter's caption; its extensions are those the avatar loader reads.
inline constexpr const char* kImportFilterName = "Avatar models";

}  // namespace appweave::MainStudioTexts
