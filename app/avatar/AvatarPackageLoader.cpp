/*
 * Loads an avatar package in two stages. A worker thread runs InspectPackage, which opens the
 * file, finds the avatar's asset name and extracts the bundle; its findings travel back as plain
 * data. The main thread then runs FinishPackageLoad, which instantiates the prefab under an
 * inactive holder, strips it with Sanitize, checks that it can be drawn and read, swaps the
 * materials and builds the rig. Expected failures end in Fail, which logs the message and destroys
 * the object, while exceptions are passed on after clean-up.
 */
#include "app/avatar/AvatarPackageLoader.h"

#include <cctype>
#include <chrono>

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/AvatarModelUtil.h"
#include "app/avatar/AvatarPackageReader.h"
#include "app/avatar/AvatarSourceInfo.h"
#include "app/avatar/PrivateFolder.h"
#include "app/avatar/RestPoseSolver.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/render/Animation.h"
#include "platform/engine/render/AssetBundle.h"
#include "platform/engine/render/Animator.h"
#include "platform/engine/render/AudioSource.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Cloth.h"
#include "platform/engine/render/Collider.h"
#include "platform/engine/render/IAnimationPlayback.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Rigidbody.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "platform/modelimport/WorkerTask.h"

namespace appweave {

namespace lit = AvatarLiterals;
using engine::Debug;
using engine::GameObject;
using engine::Object;
using engine::Ref;
using engine::Transform;

namespace {

// The worker's file work (opening, reading the index, extracting up to 1 GiB) gets this long.
constexpr std::chrono::milliseconds kInspectTimeout{600000};

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  // Without this test the subtraction below would wrap around. With a text of 10 and a suffix of 7
  // characters, the comparison starts at index 3.
  if (suffix.size() > text.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i]))) {
      return false;
    }
  }
  return true;
}

// The argument true includes inactive objects, which is essential here: during Sanitize the whole
// copy sits under an inactive holder.
template <class T>
void DestroyAll(const Ref<GameObject>& root) {
  for (const auto& c : root->GetComponentsInChildren<T>(true)) Object::DestroyImmediate(c);
}

// The casts also accept classes derived from these four. Sanitize's last sweep destroys whatever
// fails this test, so a component type that must survive on a child object has to be added here.
bool OnAllowList(const Ref<engine::Component>& c) {
  return engine::DynamicRefCast<Transform>(c) || engine::DynamicRefCast<engine::Renderer>(c) ||
         engine::DynamicRefCast<engine::MeshFilter>(c) || engine::DynamicRefCast<engine::Rigidbody>(c);
}

// Main-thread half of the load. When info.error is empty, InspectPackage has set both assetName
// and bundlePath, which is why they are dereferenced without a check.
AvatarLoadResult FinishPackageLoad(const AvatarPackageInfo& info, const std::string& path, bool attachPose) {
  if (info.error) return AvatarPackageLoader::Fail(Ref<GameObject>(), *info.error);

  // The copy is made under an inactive holder: nothing of it wakes up before it is sanitised.
  const Ref<GameObject> holder = GameObject::Create("avatar package holder");
  holder->SetActive(false);
  Ref<GameObject> instance;
  std::optional<std::string> loadError;
  try {
    std::tie(instance, loadError) =
        AvatarPackageLoader::LoadPrefabFromBundle(*info.bundlePath, *info.assetName, info.manifestText2, holder->transform());
  } catch (...) {
    AvatarPackageLoader::TryDeleteDirectory(info.bundleFolder);
    Object::DestroyImmediate(holder);
    throw;
  }
  // LoadPrefabFromBundle has unloaded the bundle by the time it returns, so the extracted file has
  // served its purpose whether or not an instance was made.
  AvatarPackageLoader::TryDeleteDirectory(info.bundleFolder);
  // The copy is made: the prefab the unloaded bundle left behind is not needed any more, whatever
  // happens next.
  engine::AssetBundle::UnloadUnusedAssets();
  if (!instance) {
    Object::DestroyImmediate(holder);
    // The fallback text covers an instantiation that gave nothing although the prefab was found, a
    // case in which LoadPrefabFromBundle sets no error.
    return AvatarPackageLoader::Fail(Ref<GameObject>(), loadError.value_or("the bundle holds no usable game object"));
  }
  try {
    // The order matters. Stripping happens while the holder is still inactive; the copy is then
    // detached, as destroying the holder would otherwise take it along; activation comes last,
    // when only the permitted components are left to wake up.
    AvatarPackageLoader::Sanitize(instance);
    instance->transform()->SetParent(Ref<Transform>(), false);
    Object::DestroyImmediate(holder);
    instance->SetActive(true);

    if (!AvatarModelUtil::HasMeshRenderer(instance)) {
      return AvatarPackageLoader::Fail(instance, "the package has nothing to draw (no mesh renderer)");
    }
    if (const auto message = AvatarPackageLoader::FindUnreadableMesh(instance)) {
      return AvatarPackageLoader::Fail(instance, *message);
    }
    AvatarPackageLoader::ReplaceMaterials(instance);
    // A second pass, because the package's own materials lose their users only once
    // ReplaceMaterials has run.
    engine::AssetBundle::UnloadUnusedAssets();
    // The rig and the source info must be added after Sanitize, which removes everything but the
    // Transform from the root.
    const auto [rig, failure] = AvatarModelUtil::PrepareRig(instance, attachPose);
    if (!rig) return AvatarPackageLoader::Fail(instance, std::string(failure));
    const auto source = instance->AddComponent<AvatarSourceInfo>();
    source->SetPackageSource(path);
    source->SetRig(rig);
    Debug::Log("avatar package loaded: " + info.manifestText4 + ", " + std::to_string(rig->BoneCount()) + " bones, engine " +
               info.manifestText2);
    return {true, instance, {}};
  } catch (...) {
    // Both are destroyed because the exception may come before or after the detachment, and once
    // detached the instance no longer goes with the holder.
    Object::DestroyImmediate(instance);
    Object::DestroyImmediate(holder);
    throw;
  }
}

// The path is taken by value because the coroutine lives on after the call that created it. The
// cache folder is looked up here, before the worker starts, and the worker's lambda holds its own
// copies of both strings.
engine::IEnumerator LoadRoutine(AvatarLoadTask& task, std::string path, bool attachPose) {
  const std::string folder = engine::Application::temporaryCachePath() + "/" + std::string(lit::kPackageFolderName);
  auto worker = engine::WorkerTask<AvatarPackageInfo>::Start(
      [path, folder] { return AvatarPackageLoader::InspectPackage(path, folder); }, kInspectTimeout);
  co_yield worker;
  std::optional<AvatarPackageInfo> info = worker->TakeValue();
  // No value means that the inspection itself broke off, for example through an exception. A
  // package that was read but found unusable arrives as a value with its error set, and
  // FinishPackageLoad reports it.
  if (!info) {
    task.SetResult(AvatarPackageLoader::Fail(Ref<GameObject>(), "the package could not be read: " + worker->Error()));
    co_return;
  }
  task.SetResult(FinishPackageLoad(*info, path, attachPose));
}

}  // namespace

std::shared_ptr<AvatarLoadTask> AvatarPackageLoader::LoadAsync(const std::string& path, bool attachPose) {
  return AvatarLoadTask::Start([=](AvatarLoadTask& task) { return LoadRoutine(task, path, attachPose); });
}

// Runs on the worker, so it touches no engine object and returns refusals as text instead of
// calling Fail, which logs. It does not call LoadIndex, so it relies on TryOpen to hand back a
// package whose manifest and index are already read.
AvatarPackageInfo AvatarPackageLoader::InspectPackage(const std::string& path, const std::string& folder) {
  AvatarPackageInfo info;
  PackageOpenResult opened = AvatarPackageReader::TryOpen(path);
  if (!opened.ok) {
    info.error = "the avatar package cannot be opened (" + opened.error + ")";
    return info;
  }
  AvatarPackage& package = *opened.package;
  try {
    info.manifestText4 = package.manifest().Text(4);
    info.manifestText2 = package.manifest().Text(2);
    info.assetName = package.FindAssetName(lit::kAssetFileName);
    if (!info.assetName) {
      // The exporter number merely selects the message for a missing avatar asset. A package with
      // the old number that does contain the asset carries on.
      info.error = package.manifest().number2 == lit::kOldExporterNumber
                       ? "the package was made by an exporter too old for this version"
                       : "the package holds no avatar";
    } else if (!package.HasBundle()) {
      info.error = "the package holds no asset bundle";
    } else {
      // Extraction comes last, so that a refused package leaves no folder behind; if it throws,
      // ExtractBundle has tried to remove its own folder.
      info.bundlePath = package.ExtractBundle(folder);
      // Drops the last path part: "/cache/a1/b" gives "/cache/a1", the folder that
      // FinishPackageLoad deletes later.
      info.bundleFolder = info.bundlePath->substr(0, info.bundlePath->find_last_of('/'));
    }
  } catch (...) {
    package.Dispose();
    throw;
  }
  package.Dispose();
  return info;
}

// Returns the copy or an error text. The bundle is released before returning on each path that
// ends without an exception, so the caller can delete the file.
std::pair<Ref<GameObject>, std::optional<std::string>> AvatarPackageLoader::LoadPrefabFromBundle(
    const std::string& bundlePath, const std::string& assetName, const std::string& detailText, const Ref<Transform>& holder) {
  const Ref<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromFile(bundlePath);
  if (!bundle) {
    return {Ref<GameObject>(), "the asset bundle cannot be loaded (made with engine " + detailText + ", running engine " +
                                   engine::Application::version() + ")"};
  }
  Ref<GameObject> prefab = bundle->LoadAsset(assetName);
  if (!prefab) {
    // Fallback for when the name from the package's index does not load: the bundle's own list is
    // searched for a name with the expected suffix.
    for (const std::string& name : bundle->GetAllAssetNames()) {
      if (EndsWithIgnoringCase(name, lit::kAssetSuffix)) {
        prefab = bundle->LoadAsset(name);
        break;  // only the first such name is tried
      }
    }
  }
  std::pair<Ref<GameObject>, std::optional<std::string>> result;
  if (!prefab) {
    result.second = "the asset bundle holds no usable game object";
  } else {
    result.first = Object::Instantiate(prefab, holder, false);
  }
  // The argument false releases the bundle but keeps the objects loaded from it; the copy still
  // uses its meshes.
  bundle->Unload(false);
  return result;
}

// Strips the copy down to what is drawn. Known active parts are switched off or stopped first and
// then destroyed, and a final sweep by OnAllowList catches component types not named here. It
// expects to run before the copy is activated.
void AvatarPackageLoader::Sanitize(const Ref<GameObject>& root) {
  for (const auto& animator : root->GetComponentsInChildren<engine::Animator>(true)) {
    animator->SetEnabled(false);
    Object::DestroyImmediate(animator);
  }
  DestroyAll<engine::Animation>(root);
  for (const auto& c : root->GetComponentsInChildren<engine::Component>(true)) {
    // Playback components are recognised by the interface they implement, so the concrete class
    // does not matter.
    if (auto* playback = dynamic_cast<engine::IAnimationPlayback*>(c.get())) {
      playback->SetPlaybackActive(false);
      Object::DestroyImmediate(c);
    }
  }
  for (const auto& system : root->GetComponentsInChildren<engine::ParticleSystem>(true)) {
    if (!system) continue;  // removed with an earlier one's children? (Stop only clears)
    system->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    if (const auto renderer = system->GetComponent<engine::ParticleSystemRenderer>()) renderer->SetEnabled(false);
    Object::DestroyImmediate(system);
  }
  DestroyAll<engine::Light>(root);
  DestroyAll<engine::Camera>(root);
  DestroyAll<engine::AudioSource>(root);
  // Rigidbodies pass the allow list and stay, so they are made inert instead: kinematic bodies are
  // not moved by forces, and these take no part in collisions.
  for (const auto& body : root->GetComponentsInChildren<engine::Rigidbody>(true)) {
    body->SetIsKinematic(true);
    body->SetDetectCollisions(false);
  }
  DestroyAll<engine::Collider>(root);
  DestroyAll<engine::Cloth>(root);
  // The root is treated more strictly than its children: even a renderer or rigidbody on it goes.
  // A prefab whose sole renderer sits on the root therefore fails the HasMeshRenderer check
  // afterwards.
  for (const auto& c : root->GetAllComponents()) {
    if (!engine::DynamicRefCast<Transform>(c)) Object::DestroyImmediate(c);
  }
  // A prefab may arrive with skinned renderers disabled, and they would stay invisible after
  // activation.
  for (const auto& renderer : root->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) renderer->SetEnabled(true);
  // Whatever else the prefab brought is not kept.
  for (const auto& c : root->GetComponentsInChildren<engine::Component>(true)) {
    if (!OnAllowList(c)) Object::DestroyImmediate(c);
  }
}

// Stops at the first skinned mesh whose data scripts cannot read and returns the message for it.
// Renderers without a mesh are passed over, and plain mesh filters are not examined.
std::optional<std::string> AvatarPackageLoader::FindUnreadableMesh(const Ref<GameObject>& root) {
  for (const auto& renderer : root->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
    const auto& mesh = renderer->sharedMesh();
    if (mesh && !mesh->isReadable()) return "the mesh '" + mesh->name() + "' cannot be read (it is not marked readable)";
  }
  return std::nullopt;
}

std::vector<Ref<engine::Renderer>> AvatarPackageLoader::ReplaceMaterials(const Ref<GameObject>& root) {
  return AvatarModelUtil::ReplaceMaterials(root);
}

// Best effort: a standard exception is logged and not passed on, so a leftover folder neither
// fails a good load nor hides the exception being handled in FinishPackageLoad. A missing or empty
// path does nothing.
void AvatarPackageLoader::TryDeleteDirectory(const std::optional<std::string>& path) {
  if (!path || path->empty()) return;
  try {
    PrivateFolder::RemoveTree(*path);
  } catch (const std::exception& e) {
    Debug::Log("avatar package: the folder " + *path + " could not be deleted: " + e.what());
  }
}

// Common exit for expected failures. It takes over the half-built object and destroys it; callers
// that fail before an instance exists pass an empty reference.
AvatarLoadResult AvatarPackageLoader::Fail(const Ref<GameObject>& object, const std::string& message) {
  Debug::LogWarning("avatar package: " + message);
  if (object) Object::DestroyImmediate(object);
  return {false, Ref<GameObject>(), message};
}

}  // namespace appweave
