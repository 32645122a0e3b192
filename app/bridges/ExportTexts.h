// The take export's own texts: FBX object names, the root names of the FBX targets, the save
// dialog's file types, the failure messages and the keys of the export report. Every text the
// exporter writes into a file, raises or sends is here.
#pragma once

#include <string_view>

namespace appweave::ExportTexts {

// ---- FBX scene ----
inline constexpr std::string_view kFbxExporterName = "TakeExporter";
inline constexpr std::string_view kFbxSceneName = "Take";
inline constexpr std::string_view kFbxStackName = "Take 001";
inline constexpr std::string_view kFbxLayerName = "BaseLayer";
// Appended to a bone's name to name its skeleton attribute.
inline constexpr std::string_view kFbxSkeletonSuffix = "_Skeleton";
inline constexpr std::string_view kFbxInitialiseFailed = "FBX export could not open the file: ";
inline constexpr std::string_view kFbxExportFailed = "FBX export failed: ";
inline constexpr std::string_view kFbxMissingParent = "FBX export: a bone's parent comes after it: ";
inline constexpr std::string_view kFbxShortFrame = "FBX export: a frame holds fewer bones than the skeleton";
inline constexpr std::string_view kFbxBadTranslationSlot = "FBX export: translated bone out of range";

// ---- FBX targets ----
// Format 3 drops a source's first bone whose lower-cased name is this.
inline constexpr std::string_view kRemovableRootName = "root";
// Format 1 puts a bone of this name above sources of kind 1 without their own root.
inline constexpr std::string_view kInsertedRootName = "Root";
inline constexpr std::string_view kInsertedRootInfo = "Take export: added a root bone above the model's skeleton";

// ---- save dialog (GetFileTypeFilter) ----
inline constexpr std::string_view kBvhFileType = "bvh";
inline constexpr std::string_view kFbxFileType = "fbx";
inline constexpr std::string_view kFbxSuffix1 = "_target1";
inline constexpr std::string_view kFbxSuffix2 = "_target2";
inline constexpr std::string_view kFbxSuffix3 = "_target3";
inline constexpr std::string_view kFbxSuffix4 = "_target4";

// ---- BVH ----
inline constexpr std::string_view kBvhCreateFailed = "BVH export could not create the file: ";
inline constexpr std::string_view kBvhWriteFailed = "BVH export could not write the file: ";
inline constexpr std::string_view kBvhShortFrame = "BVH export: a frame holds fewer bones than the exported hierarchy";
inline constexpr std::string_view kBvhBadParent = "BVH export: parent index out of range";
// "<A><root><B>'<name>', '<name>'<C>": bones outside the exported hierarchy that move.
inline constexpr std::string_view kBvhOutsideMotionA = "BVH export with root ";
inline constexpr std::string_view kBvhOutsideMotionB = " would lose the motion of ";
inline constexpr std::string_view kBvhOutsideMotionC = "; these bones are outside its hierarchy";
// Each name is quoted as the core's export helpers quote names.
inline constexpr std::string_view kBvhSeparator = ", ";
inline constexpr std::string_view kBvhParentMissing = "BVH export: a bone other than the first has no parent";

// ---- common ----
inline constexpr std::string_view kEmptyRange = "Take export: the selected range holds no frames";
inline constexpr std::string_view kNoClip = "Take export: the slot holds no recorded clip";
inline constexpr std::string_view kNoSkeleton = "Take export: the slot holds no skeleton description";
inline constexpr std::string_view kNoSourceInfo = "Take export: the slot's avatar has no source information";
inline constexpr std::string_view kSkeletonMismatch =
    "Take export: the skeleton description's lists differ in length";
inline constexpr std::string_view kShortClipFrame = "Take export: a clip frame holds fewer bones than the skeleton";

// ---- export report (event 15/5) ----
inline constexpr std::string_view kReportOriginKey = "origin";
inline constexpr std::string_view kReportOriginValue = "take export";
inline constexpr std::string_view kReportSourceKey = "source";
inline constexpr std::string_view kReportFileCountKey = "files";
// The FBX count's key is the FBX file-type text above.
inline constexpr std::string_view kReportBvhCountKey = "bvh";
inline constexpr std::string_view kReportCsvCountKey = "csv";
inline constexpr std::string_view kFbxExtension = ".fbx";
inline constexpr std::string_view kBvhExtension = ".bvh";
inline constexpr std::string_view kCsvExtension = ".csv";
inline constexpr std::string_view kReportMissingFiles = "Export report: no file list";
// ---- import report (event 15/5, the browser page's import button) ----
inline constexpr std::string_view kImportOriginValue = "avatar import";
inline constexpr std::string_view kImportGlbKey = "glb";
inline constexpr std::string_view kImportVrmKey = "vrm";
inline constexpr std::string_view kGlbExtension = ".glb";
inline constexpr std::string_view kVrmExtension = ".vrm";
// The take report (event 15/7).
inline constexpr std::string_view kTakeReportNameKey = "take";

}  // namespace appweave::ExportTexts
