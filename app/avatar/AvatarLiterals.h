// The texts that the avatar files, import, packages and viewers choose themselves: file
// extensions, markers, resource paths, object and entry names, the preview stage's bone names
// and the messages. Documented in the README ("Avatar files and import").
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "app/avatar/data/BoneNameLiterals.h"

namespace appweave::AvatarLiterals {

// ---- dispatch by extension (lower case, with the dot) ------------------------------------------

inline constexpr std::string_view kModelExtension = ".fbx";    // through the model importer
inline constexpr std::string_view kVrmExtension = ".vrm";      // through the VRM importer
inline constexpr std::string_view kPackageExtension = ".tqpk";  // avatar packages
// The avatar file the application core writes into the workspace, and a looping clip.
inline constexpr std::string_view kAvatarFileExtension = ".tqav";
inline constexpr std::string_view kClipExtension = ".lmc1";

// ---- texts shared by the avatar records ---------------------------------------------------------

// What path and name fields hold before they are set (the name utilities' unnamed entry).
inline constexpr std::string_view kDefaultText = BoneNameLiterals::kPlaceholderName;
// The material every imported, packaged or rebuilt avatar draws with (engine resources).
inline constexpr std::string_view kDefaultMaterialPath = "Materials/AvatarDefault";
// Name of the mesh objects of a rebuilt avatar: the prefix, then the mesh index.
inline constexpr std::string_view kMeshObjectPrefix = "Mesh";

// ---- model import -------------------------------------------------------------------------------

// ReadHeaderFlag looks for this text in a model file's first 1024 characters: files written by
// that modelling tool carry an extra armature node above the skeleton.
inline constexpr std::string_view kHeaderMarker = "Blender";
inline constexpr double kModelImportTimeoutSeconds = 120.0;
inline constexpr std::string_view kFbxImporterName = "AvatarSkeletonImporter";
inline constexpr std::string_view kFbxSceneName = "AvatarSkeletonScene";

// ---- display materials (AvatarModel) -----------------------------------------------------------

inline constexpr std::string_view kColorProperty = "_Color";
inline constexpr std::string_view kSrcBlendProperty = "_SrcBlend";
inline constexpr std::string_view kDstBlendProperty = "_DstBlend";
inline constexpr std::array<std::string_view, 3> kTransparentFloatProperties = {"_Surface", "_AlphaBlend", "_SortByDepth"};
inline constexpr std::string_view kTransparentPass = "TransparentDepthPrepass";
inline constexpr std::string_view kRenderTypeTag = "RenderType";
inline constexpr std::string_view kRenderTypeTransparent = "Transparent";
inline constexpr std::array<std::string_view, 2> kTransparentKeywords = {"_SURFACE_TYPE_TRANSPARENT", "_ALPHABLEND_ON"};
inline constexpr std::string_view kTransparentNamePrefix = "Transparent ";
inline constexpr std::string_view kOverlayObjectName = "Overlay";

// ---- avatar packages ----------------------------------------------------------------------------

// The first four bytes of a package file.
inline constexpr std::array<uint8_t, 4> kPackageSignature = {'T', 'Q', 'P', 'K'};
inline constexpr std::string_view kManifestEntry = "manifest.bin";
inline constexpr std::string_view kIndexEntry = "index.bin";
inline constexpr std::string_view kBundleEntry = "avatar.bundle";
inline constexpr std::string_view kManifestMagic = "UMOD";
// The index name of the avatar asset, and the ending of asset names tried when it is missing.
inline constexpr std::string_view kAssetFileName = "avatar.prefab";
inline constexpr std::string_view kAssetSuffix = ".prefab";
// Extraction: a fresh folder per load inside this folder of the private temporary folder.
inline constexpr std::string_view kPackageFolderName = "avatar-packages";
inline constexpr std::string_view kExtractionFolderPattern = "pkg-XXXXXX";
inline constexpr std::string_view kPartialSuffix = ".part";
// Largest bundle extracted, and largest manifest or index entry read.
inline constexpr uint64_t kMaxBundleBytes = 1024ull * 1024 * 1024;
inline constexpr uint64_t kMaxSmallEntryBytes = 64ull * 1024 * 1024;
inline constexpr uint32_t kMaxAssetNames = 1000000;
// The manifest value that marks packages of the older exporter (message A).
inline constexpr int32_t kOldExporterNumber = 6;

// ---- file limits --------------------------------------------------------------------------------

inline constexpr uint64_t kMaxAvatarFileBytes = 1024ull * 1024 * 1024;
inline constexpr uint64_t kMaxClipBytes = 256ull * 1024 * 1024;

// ---- avatar preview stage -----------------------------------------------------------------------

// The preview models' transform names of the Body25 bones, in Body25 order: the skeleton's own
// bone names. The first is the skeleton root handed to the rest-pose capture.
inline constexpr std::array<std::string_view, 25> kPreviewBoneNames = {
    "Entity",       "Hips",         "Spine",       "Spine1",       "Spine2",    "Spine3",   "Neck",
    "Neck1",        "Head",         "RightShoulder", "RightArm",   "RightForeArm", "RightHand", "LeftShoulder",
    "LeftArm",      "LeftForeArm",  "LeftHand",    "RightUpLeg",   "RightLeg",  "RightFoot", "RightToeBase",
    "LeftUpLeg",    "LeftLeg",      "LeftFoot",    "LeftToeBase"};
// Bones whose transform name holds this text follow the blend's marked weight.
inline constexpr std::string_view kPreviewSideMarker = "Left";

// ---- visual aids --------------------------------------------------------------------------------

inline constexpr std::string_view kDashObjectName = "Dash";
inline constexpr std::string_view kSurfaceObjectName = "Surface";

}  // namespace appweave::AvatarLiterals
