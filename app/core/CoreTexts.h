// The application core's own texts in one place: names of files, folders and preference keys,
// name patterns, status codes, messages and log lines, the oldest index version it reads, the
// reserved-name expression and the output-format sets. The README's "Application core texts"
// section lists the ones a user or another program meets. Texts that are sent or stored are kept
// stable: changing a file name or key strands what earlier runs wrote.
#pragma once

#include <string_view>

namespace appweave::CoreTexts {

// ---- versions ----
// A version text: major.minor.patch and an optional fourth build number, after an optional 'v'.
// Groups 1-4 are major, minor, patch and build (std::regex has no named groups).
inline constexpr std::string_view kVersionPattern = R"(^\s*[vV]?(\d+)\.(\d+)\.(\d+)(?:\.(\d+))?)";
inline constexpr std::string_view kVersionNoBuild = "no build";
// The studio's version, used when the player's version text is not major.minor.patch.
inline constexpr std::string_view kStudioVersion = "0.1.0";
// The oldest application version whose workspace index is read.
inline constexpr std::string_view kOldestSupportedIndexVersion = "0.1.0";
// AppState's two version numbers and the default navigation text: the capture area page's first
// view name (its view switch starts with that view marked and its tilt buttons act).
inline constexpr std::string_view kVersionA = "0.1.0";
inline constexpr std::string_view kVersionB = "0.1.0";
inline constexpr std::string_view kNavigationText = "area-view-front";
inline constexpr std::string_view kNavigationResetText = "overview";
// The local service's address until it is discovered.
inline constexpr std::string_view kServiceAddressPlaceholder = "127.0.0.1";
inline constexpr std::string_view kDebugBuildMarker = "dev-";

// Labels of the current stream object: a posed character (source kind 0) or another source.
inline constexpr std::string_view kStreamLabelPosed = "character";
inline constexpr std::string_view kStreamLabelSolved = "solved";

// ---- pages ----
// The names the pages report, each the page the user then sees: the service set-up (the main
// page, which picks one of the next three), the stream check, the capture area, the studio, and
// the take library. The player builds one scene per name.
inline constexpr std::string_view kPageSetup = "Setup";
inline constexpr std::string_view kPageStreamCheck = "StreamCheck";
inline constexpr std::string_view kPageCaptureArea = "CaptureArea";
inline constexpr std::string_view kPageStudio = "Studio";
inline constexpr std::string_view kPageLibrary = "Library";
inline constexpr std::string_view kPageSignIn = "SignIn";
// The page the service set-up reports when the local service needs a newer application.
inline constexpr std::string_view kPageUpdate = "Update";

// ---- text prompt ----
inline constexpr std::string_view kPromptInitialText = "";
inline constexpr std::string_view kPromptDefaultLabel = "Please enter the text:";
inline constexpr std::string_view kPromptButton = "OK";

// ---- application root ----
inline constexpr std::string_view kLiveFrameCounter = "app.live_frames";

// ---- settings ----
inline constexpr std::string_view kSettingsPreferenceKey = "appweave.settings";
inline constexpr std::string_view kSettingsObjectName = "SettingsStore";
inline constexpr std::string_view kDefaultOscHost = "127.0.0.1";

// ---- workspace layout ----
inline constexpr std::string_view kRecentFoldersKey = "appweave.workspace.recent";
inline constexpr std::string_view kDefaultWorkspaceFolder = "Workspace";
// Fallback workspace when the default one holds an index that cannot be read: "Workspace-<guid>".
inline constexpr std::string_view kFallbackWorkspacePrefix = "Workspace-";
inline constexpr std::string_view kIndexFileName = "workspace.json";
inline constexpr std::string_view kIndexBackupSuffix = ".bak";
// Temporary index: "<index name>.<guid>.tmp".
inline constexpr std::string_view kTempIndexSuffix = ".tmp";
inline constexpr std::string_view kTakesFolder = "takes";
inline constexpr std::string_view kAvatarsFolder = "avatars";
inline constexpr std::string_view kTempAvatarFileName = "import.tmp";
inline constexpr std::string_view kAvatarFileSeparator = "_";
inline constexpr std::string_view kAvatarFileExtension = ".tqav";
// Time stamps of committed avatar files: two-digit year, then month, day, hour, minute, second.
inline constexpr std::string_view kTimeStampPattern = "%m%d-%H%M%S";
// Unique names: "<name> (<n>)".
inline constexpr std::string_view kUniqueNameOpen = " (";
inline constexpr std::string_view kUniqueNameClose = ")";
// Clean-up listings: data files of takes end with this (packet stores, logs and repair logs of
// the post-processor are all ".bin", ".log", ".json"; the listing offers the stores).
inline constexpr std::string_view kTakeFileSuffix = ".bin";

// ---- names ----
// Characters refused in file and folder names on either platform (control characters too).
inline constexpr std::string_view kInvalidNameChars = "<>:\"/\\|?*";
inline constexpr std::string_view kBadNameEndingA = ".";
inline constexpr std::string_view kBadNameEndingB = " ";
// Device names a file system reserves (matched against the upper-cased part before the first dot).
inline constexpr std::string_view kReservedNamePattern = R"(^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9]|CONIN\$|CONOUT\$)$)";
inline constexpr std::string_view kNameMissing = "Please enter a name.";
inline constexpr std::string_view kNameInvalidChars = "The name contains characters that cannot be used in file names.";
inline constexpr std::string_view kNameBadEnding = "The name cannot end with a dot or a space.";
inline constexpr std::string_view kNameReserved = "This name is reserved by the system.";
inline constexpr std::string_view kRenameRefused = " The take keeps its name.";
// What a file name made from an avatar name becomes when nothing usable is left.
inline constexpr std::string_view kFallbackFileName = "avatar";

// ---- workspace messages ----
inline constexpr std::string_view kIndexDamaged = "The workspace index is damaged";
inline constexpr std::string_view kIndexTooOld = "The workspace index was written by a version that is no longer supported";
inline constexpr std::string_view kWorkspaceExists = "A workspace already exists in this folder: ";
inline constexpr std::string_view kWorkspaceUnreadable = "The workspace in this folder cannot be opened: ";
inline constexpr std::string_view kNewDataFolderStarted =
    "The data folder could not be opened, so a new one was started. The old folder was left as it was.";
inline constexpr std::string_view kRenamedW1 = "Avatar '";
inline constexpr std::string_view kRenamedW2 = "' has a '/' in its name; renamed to '";
inline constexpr std::string_view kRenamedW4 = "' shares its name with another avatar; renamed to '";
inline constexpr std::string_view kRenamedW3 = "'";
inline constexpr std::string_view kPathOutsideWorkspace = "The path leaves the workspace folder: ";
inline constexpr std::string_view kRecordPathRefused = "Workspace: a record names a path outside the workspace folder: ";
inline constexpr std::string_view kTempAvatarDeleteFailed = "Could not delete the temporary avatar file: ";
inline constexpr std::string_view kDeleteOutsideWorkspace = "Refused: the path is not inside the workspace folder";
inline constexpr std::string_view kAddedSuffix = " was added.";
inline constexpr std::string_view kEmptyStore = "The take's data holds no frames";

// ---- post-processing ----
inline constexpr std::string_view kToolFolder = "clipwright";
inline constexpr std::string_view kWindowsFolder = "windows";
inline constexpr std::string_view kLinuxFolder = "linux";
inline constexpr std::string_view kToolSubfolder = "bin";
inline constexpr std::string_view kWindowsExecutable = "clipwright.exe";
// Work folders: "clipwright-run-" and six random characters (mkdtemp); nothing else has the prefix.
inline constexpr std::string_view kWorkFolderPrefix = "clipwright-run-";
// Private folders of take cuts: "take-cut-" and six random characters.
inline constexpr std::string_view kCutFolderPrefix = "take-cut-";
inline constexpr std::string_view kInputStoreName = "ObjsFrame.packets.bin";
inline constexpr std::string_view kOutputStoreName = "post_motion.packets.bin";
inline constexpr std::string_view kRepairLogName = "post_motion.repair.json";
inline constexpr std::string_view kRunLogName = "post_motion.log";
inline constexpr std::string_view kArgPackets = "--packets";
inline constexpr std::string_view kArgHandWristSource = "--hand-wrist-source";
inline constexpr std::string_view kArgLog = "--log";
inline constexpr std::string_view kHandWristHandModel = "hand-model";
inline constexpr std::string_view kHandWristBodyModel = "body-model";
// A take whose hand-source text holds this marker was recorded with a hand model.
inline constexpr std::string_view kHandModelMarker = "hand";
inline constexpr std::string_view kPostprocessMark = "clipwright";
inline constexpr std::string_view kSummaryMarkerA = "ERROR";
inline constexpr std::string_view kSummaryMarkerB = "FATAL";
inline constexpr std::string_view kSummarySeparator = "] ";
inline constexpr std::string_view kSummaryPrefix = "[clipwright] ";
inline constexpr std::string_view kLogTailSeparator = "\n";
inline constexpr std::string_view kStatusNoExecutable = "no-executable";
inline constexpr std::string_view kStatusNoInput = "no-input";
inline constexpr std::string_view kStatusRunFailed = "run-failed";
inline constexpr std::string_view kStatusNoOutput = "no-output";
inline constexpr std::string_view kStatusCheckFailed = "check-failed";
inline constexpr std::string_view kStatusTimeout = "timeout";
inline constexpr std::string_view kRunnerObjectName = "PostprocessRunner";
// The foundation launcher's time-out error reads "'<program>' did not end within <s> s and was
// stopped"; this part of it tells a time-out from other launch failures.
inline constexpr std::string_view kLauncherTimeoutMarker = " did not end within ";
inline constexpr std::string_view kNoExecutable = "Post-processing is not available on this platform: ";
inline constexpr std::string_view kNoInput = "The take's recording was not found: ";
inline constexpr std::string_view kTimedOutA = "Post-processing did not finish within ";
inline constexpr std::string_view kTimedOutB = " seconds and was stopped.";
inline constexpr std::string_view kLaunchFailedA = "Post-processing could not run (";
inline constexpr std::string_view kLaunchFailedB = ").";
inline constexpr std::string_view kExitedWith = "Post-processing failed: ";
inline constexpr std::string_view kNoOutput = "Post-processing ended without writing its results.";
inline constexpr std::string_view kRunStarting = "Starting ";
inline constexpr std::string_view kRunSucceeded = "clipwright: ";
inline constexpr std::string_view kRunFailedLog = "clipwright failed: ";
inline constexpr std::string_view kRunFailedTail = "\nRun log (last lines):\n";
inline constexpr std::string_view kNoPacketsBlock = "The repair log has no packets block.";
inline constexpr std::string_view kHandWristMismatchA = "The repair log names the hand-wrist source '";
inline constexpr std::string_view kHandWristMismatchB = "' instead of '";
inline constexpr std::string_view kHandWristMismatchC = "'.";
inline constexpr std::string_view kCountMismatchA = "The post-processed store holds ";
inline constexpr std::string_view kCountMismatchB = " records, the recording ";
inline constexpr std::string_view kCountMismatchC = ".";
inline constexpr std::string_view kCheckFailed = "The post-processing results could not be read: ";
inline constexpr std::string_view kWorkFolderDeleteA = "Could not delete the work folder '";
inline constexpr std::string_view kWorkFolderDeleteB = "': ";
inline constexpr std::string_view kGiveUpA = "Post-processing stopped after ";
inline constexpr std::string_view kGiveUpB = " failures in a row; it starts again with the application.";
inline constexpr std::string_view kStoredSuffix = " was post-processed.";
inline constexpr std::string_view kStoreFailedSuffix = ": the post-processing results could not be stored.";
inline constexpr std::string_view kRunFailedMessageA = "Post-processing of ";
inline constexpr std::string_view kRunFailedMessageB = " failed: ";
inline constexpr std::string_view kLeftWorkspaceA = "Post-processing of '";
inline constexpr std::string_view kLeftWorkspaceB = "' finished after the take left its workspace; the result was dropped.";

// ---- characters and take loading ----
inline constexpr std::string_view kCharacterNameSeparator = " - ";
inline constexpr std::string_view kRestPoseText = "Character";
inline constexpr std::string_view kSlotObjectName = "TakeSlot";
inline constexpr std::string_view kAvatarBuildFailed = "The avatar of this take could not be built: ";

// ---- avatar import and addition ----
inline constexpr std::string_view kImportN1 = "No model file was chosen, or the file does not exist.";
inline constexpr std::string_view kImportN2 = "The model file was not found.";
inline constexpr std::string_view kImportL1 = "The model could not be loaded.";
inline constexpr std::string_view kImportL2 = "The model could not be loaded: see the details.";
inline constexpr std::string_view kImportD1 = "These bone names occur more than once: ";
inline constexpr std::string_view kImportD2 = ".";
inline constexpr std::string_view kQuote = "'";
inline constexpr std::string_view kImportDuplicateSeparator = ", ";
inline constexpr std::string_view kImportProblemSeparator = "\n";
inline constexpr std::string_view kImportB1 = "Some bones have no usable name.";
inline constexpr std::string_view kImportP1 = "The model's bone names are not unique.";
inline constexpr std::string_view kImportP2 = "The model has bones without names.";
inline constexpr std::string_view kImportE1 = "The model holds no mesh to convert.";
inline constexpr std::string_view kImportE2 = "Nothing could be converted.";
inline constexpr std::string_view kImportE3 = "The avatar could not be converted.";
inline constexpr std::string_view kAddA1 = "Adding the avatar from '";
inline constexpr std::string_view kAddA2 = "' failed: ";
inline constexpr std::string_view kAddA3 = "no details";
inline constexpr std::string_view kAddA4 = ".";
inline constexpr std::string_view kAddB1 = "Checking the new avatar from ";
inline constexpr std::string_view kAddSucceeded = "added";
inline constexpr std::string_view kAddCancelled = "cancelled";

// ---- take export ----
inline constexpr std::string_view kExportFailed = "The export did not complete.";
inline constexpr std::string_view kExportLoadingA = "Loading take '";
inline constexpr std::string_view kExportLoadingB = "'";
inline constexpr std::string_view kExportLoadErrorA = "Loading take '";
inline constexpr std::string_view kExportLoadErrorB = "' failed: ";
inline constexpr std::string_view kExportAfterLoad = "Load finished.";
inline constexpr std::string_view kExportWrittenA = "Take '";
inline constexpr std::string_view kExportWrittenB = "' exported.";
inline constexpr std::string_view kExportErrorA = "Exporting take '";
inline constexpr std::string_view kExportErrorB = "' failed: ";
inline constexpr std::string_view kExportNotLoadedA = "Take '";
inline constexpr std::string_view kExportNotLoadedB = "' could not be loaded.";
inline constexpr std::string_view kExportSeparator = "----";
inline constexpr std::string_view kOutcomeKindKey = "event";
inline constexpr std::string_view kOutcomeKind = "avatar-batch";
inline constexpr std::string_view kOutcomeCompletionKey = "completed";
inline constexpr std::string_view kOutcomeKey = "outcome";
inline constexpr std::string_view kOutcomeErrorsKey = "errors";
inline constexpr std::string_view kOutcomePartial = "partial";
inline constexpr std::string_view kOutcomeErrorCountKey = "failed";

// ---- recorded clips and capture ----
inline constexpr std::string_view kHandSourceMissingA = "The hand source ";
inline constexpr std::string_view kHandSourceMissingB = " of ";
inline constexpr std::string_view kHandSourceMissingC = " is not available here; the take is replayed without its hand data.";
inline constexpr std::string_view kCaptureSettingsRestoreFailed = "Take capture: the settings could not be restored: ";

// ---- telemetry keys ----
inline constexpr std::string_view kEventKey = "event";
inline constexpr std::string_view kEventPostprocess = "postprocess";
inline constexpr std::string_view kKeySuccess = "success";
inline constexpr std::string_view kKeyReason = "reason";
inline constexpr std::string_view kKeyStored = "stored";
inline constexpr std::string_view kKeyDuration = "duration";
inline constexpr std::string_view kKeyHandWrist = "hand_wrist_source";
inline constexpr std::string_view kKeyMark = "mark";
inline constexpr std::string_view kKeyCount = "count";
inline constexpr std::string_view kReasonGiveUp = "gave-up";
inline constexpr std::string_view kEventActivity = "activity";
inline constexpr std::string_view kKeyAddressClass = "address_class";
inline constexpr std::string_view kKeyPort = "port";
inline constexpr std::string_view kKeyFormat = "output_format";
inline constexpr std::string_view kKeyStreamLabel = "stream_object";
inline constexpr std::string_view kKeyFirst = "activity";
inline constexpr std::string_view kKeySecond = "features";
inline constexpr std::string_view kReasonActivityStopped = "activity-stopped";
inline constexpr std::string_view kReasonStreamStopped = "stream-stopped";
inline constexpr std::string_view kReasonPageChanged = "page-changed";
inline constexpr std::string_view kHostInvalid = "invalid";
inline constexpr std::string_view kHostLocal = "local";
inline constexpr std::string_view kHostPrivate = "private";
inline constexpr std::string_view kHostPublic = "public";
inline constexpr std::string_view kReasonLeftWorkspace = "left-workspace";
inline constexpr std::string_view kReasonStoreFailed = "store-failed";

}  // namespace appweave::CoreTexts
