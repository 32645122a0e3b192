// The main studio panel's text operations' fixed texts: element path names for usage events, the
// import report's text, the avatar import's file filter.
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
inline constexpr const char* kReportBefore = "Imported ";
inline constexpr const char* kReportAfter = ": ";
inline constexpr const char* kReportLineEnd = ".";
inline constexpr const char* kReportSeparator = " ";
inline constexpr const char* kNoReport = "no report was written";
// The import file filter's caption; its extensions are those the avatar loader reads.
inline constexpr const char* kImportFilterName = "Avatar models";

}  // namespace appweave::MainStudioTexts
