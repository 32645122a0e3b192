/*
 * Imports a generated humanoid file and checks the scene built from it. A manager creates the
 * importer and the scene, Initialize opens the file and Import fills the scene; only then are the
 * nodes read, through the root or by member index. The second test shows that a failed Initialize
 * makes Import fail and leaves the scene without a root.
 */
#include "platform/fbx/FbxScene.h"

#include <gtest/gtest.h>

#include "tests/app/avatar/AvatarTestFiles.h"

namespace engine {
namespace {

using appweave::test_support::GeneratedHumanoidFiles;

TEST(FbxSceneTest, ReadsTheNodeTreeUnitAndAttributes) {
  // Declared first and therefore destroyed last, after the importer and the scene that were
  // created from it.
  const auto manager = FbxManager::Create();
  const auto importer = FbxImporter::Create(*manager, "test");
  const auto scene = FbxScene::Create(*manager, "scene");
  ASSERT_TRUE(importer->Initialize(GeneratedHumanoidFiles().fbx, -1, manager->GetIOSettings()));
  ASSERT_TRUE(importer->Import(*scene));
  EXPECT_EQ(scene->GetGlobalSettings().GetSystemUnit(), FbxSystemUnit::cm);
  const FbxNode* root = scene->GetRootNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetChildCount(), 3);  // Body, Armature, HeadMesh
  // Members in pre-order, the root first; the body's two materials became two mesh nodes below it.
  EXPECT_EQ(scene->GetMember(0), root);
  // Pre-order gives 0 root, 1 Body, 2 and 3 its mesh parts, 4 Armature, 5 Hips. A node added to
  // the generated file before one of these shifts the indices used below.
  EXPECT_STREQ(scene->GetMember(1)->GetName(), "Body");
  EXPECT_STREQ(scene->GetMember(2)->GetName(), "Body-0");
  EXPECT_STREQ(scene->GetMember(4)->GetName(), "Armature");
  EXPECT_STREQ(scene->GetMember(5)->GetName(), "Hips");
  EXPECT_EQ(scene->GetMemberCount(), 60);
  // Valid indices run from 0 to 59; the first one past the end gives null.
  EXPECT_EQ(scene->GetMember(60), nullptr);
  const auto* body = static_cast<const FbxNode*>(scene->GetMember(1));
  const auto* bodyPart = static_cast<const FbxNode*>(scene->GetMember(2));
  const auto* armature = static_cast<const FbxNode*>(scene->GetMember(4));
  const auto* hips = static_cast<const FbxNode*>(scene->GetMember(5));
  // The meshes hang on the part nodes, so Body itself carries no attribute and callers must expect
  // null here.
  EXPECT_EQ(body->GetNodeAttribute(), nullptr);
  EXPECT_EQ(bodyPart->GetNodeAttribute()->GetAttributeType(), FbxNodeAttribute::eMesh);
  EXPECT_EQ(armature->GetNodeAttribute()->GetAttributeType(), FbxNodeAttribute::eNull);
  EXPECT_EQ(hips->GetNodeAttribute()->GetAttributeType(), FbxNodeAttribute::eSkeleton);
  EXPECT_NEAR(hips->LclTranslation.Get()[1], 100.0, 1e-3);  // the file's centimetres, unscaled
  EXPECT_NEAR(hips->LclScaling.Get()[0], 1.0, 1e-6);
}

TEST(FbxSceneTest, OnlyFbxFilesInitialise) {
  const auto manager = FbxManager::Create();
  const auto importer = FbxImporter::Create(*manager, "test");
  const auto scene = FbxScene::Create(*manager, "scene");
  // The path names an existing file of another format, so the refusal is about the format and not
  // about a missing file.
  EXPECT_FALSE(importer->Initialize(GeneratedHumanoidFiles().glb));
  EXPECT_FALSE(importer->Import(*scene));
  EXPECT_EQ(scene->GetRootNode(), nullptr);
  // The right extension is not enough: the file must exist too.
  EXPECT_FALSE(importer->Initialize("/nonexistent/file.fbx"));
}

}  // namespace
}  // namespace engine
