/*
 * Checks who owns the texture behind a handle and when it is replaced. Scaled handles take their
 * size from a reference size shared by the whole process, and drop their texture when that changes
 * their own size. Handles around a given texture leave it alive on release, whereas allocated ones
 * destroy theirs. The tests keep a second Ref to a texture, which turns false once the texture is
 * destroyed, and so observe the destruction from outside.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/render/Texture2D.h"
#include "platform/engine/render/pipeline/RTHandles.h"
#include "platform/engine/render/pipeline/RenderingUtils.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

// The reference size is static, so it is put back to 1 by 1 on both sides of each test; otherwise
// a size set by one test would be the starting maximum of the next.
class RTHandlesTest : public ::testing::Test {
 protected:
  void SetUp() override { RTHandles::ResetReferenceSize(1, 1); }
  void TearDown() override { RTHandles::ResetReferenceSize(1, 1); }
  test_support::RenderScope scope_;
};

TEST_F(RTHandlesTest, ScaledHandlesFollowTheLargestReferenceSize) {
  // Half of the 1 by 1 reference is 0.5, which is raised to a whole pixel.
  const std::shared_ptr<RTHandle> half = RTHandles::Alloc(Vector2(0.5f, 0.5f), 0, RenderTextureFormat::Default,
                                                          FilterMode::Bilinear, TextureWrapMode::Clamp, "Half");
  EXPECT_EQ(half->referenceSize(), Vector2Int(1, 1));  // never below one pixel
  const Ref<RenderTexture> first = half->rt();

  // 10 × 0.5 = 5 and 6 × 0.5 = 3. The new texture has to take over the name, filter and wrap mode
  // of the one it replaces.
  RTHandles::SetReferenceSize(10, 6);
  EXPECT_EQ(half->referenceSize(), Vector2Int(5, 3));
  EXPECT_FALSE(first);  // the old texture was destroyed
  EXPECT_EQ(half->rt()->name(), "Half");
  EXPECT_EQ(half->rt()->filterMode(), FilterMode::Bilinear);
  EXPECT_EQ(half->rt()->wrapMode(), TextureWrapMode::Clamp);

  const Ref<RenderTexture> second = half->rt();
  RTHandles::SetReferenceSize(4, 4);  // smaller: the largest size stays
  EXPECT_EQ(RTHandles::maxSize(), Vector2Int(10, 6));
  EXPECT_EQ(half->rt(), second);

  // Unlike SetReferenceSize, a reset can also shrink: the handle goes from 5 by 3 to 2 by 2, which
  // again replaces its texture.
  RTHandles::ResetReferenceSize(5, 4);  // 2.5 rounds to even
  EXPECT_EQ(half->referenceSize(), Vector2Int(2, 2));
  EXPECT_FALSE(second);

  half->Release();
  RTHandles::SetReferenceSize(40, 40);  // a released handle gets nothing
  EXPECT_FALSE(half->rt());
  EXPECT_EQ(half->referenceSize(), Vector2Int(0, 0));
}

TEST_F(RTHandlesTest, ReleaseDestroysOnlyWhatTheHandleAllocated) {
  const Ref<RenderTexture> given = RenderTexture::Create(3, 2, 0);
  const std::shared_ptr<RTHandle> wrapped = RTHandles::Alloc(given);
  EXPECT_EQ(wrapped->rt(), given);
  EXPECT_EQ(wrapped->texture(), Ref<Texture>(given));
  wrapped->Release();
  EXPECT_TRUE(given);
  EXPECT_FALSE(wrapped->texture());

  const Ref<Texture2D> picture = Texture2D::Create(2, 2);
  const std::shared_ptr<RTHandle> external = RTHandles::Alloc(Ref<Texture>(picture));
  // A texture that is no render texture is reachable through externalTexture() while rt() stays
  // empty.
  EXPECT_FALSE(external->rt());
  EXPECT_EQ(external->externalTexture(), Ref<Texture>(picture));
  RTHandles::Release(external);
  EXPECT_TRUE(picture);

  const std::shared_ptr<RTHandle> owned = RTHandles::Alloc(7, 5, 24, RenderTextureFormat::ARGB32);
  const Ref<RenderTexture> made = owned->rt();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->depth(), 24);
  EXPECT_TRUE(made->IsCreated());
  owned->Release();
  EXPECT_FALSE(made);
  owned->Release();  // again: nothing
}

// Starts from a null handle, which counts as needing an allocation. The return value tells whether
// a new texture was made; an identical second request must keep the first.
TEST_F(RTHandlesTest, ReallocatesWhenTheDescriptionChanges) {
  std::shared_ptr<RTHandle> handle;
  const RenderTextureDescriptor desc(8, 4, RenderTextureFormat::Default, 0);
  EXPECT_TRUE(RenderingUtils::ReAllocateHandleIfNeeded(handle, desc, FilterMode::Point, TextureWrapMode::Clamp, "Mask"));
  const Ref<RenderTexture> first = handle->rt();
  EXPECT_EQ(handle->referenceSize(), Vector2Int(8, 4));
  EXPECT_FALSE(RenderingUtils::ReAllocateHandleIfNeeded(handle, desc, FilterMode::Point, TextureWrapMode::Clamp, "Mask"));
  EXPECT_EQ(handle->rt(), first);

  // The cases build on one another: each differs from the state left by the one before in a single
  // property, starting from 8 by 4, so their order matters.
  struct Case {
    const char* name;
    RenderTextureDescriptor desc;
    FilterMode filter;
  } cases[] = {
      {"size", RenderTextureDescriptor(8, 5, RenderTextureFormat::Default, 0), FilterMode::Point},
      {"depth bits", RenderTextureDescriptor(8, 5, RenderTextureFormat::Default, 24), FilterMode::Point},
      {"format", RenderTextureDescriptor(8, 5, RenderTextureFormat::ARGB32, 24), FilterMode::Point},
      {"filter", RenderTextureDescriptor(8, 5, RenderTextureFormat::ARGB32, 24), FilterMode::Bilinear},
  };
  for (const Case& c : cases) {
    const Ref<RenderTexture> before = handle->rt();
    EXPECT_TRUE(RenderingUtils::ReAllocateHandleIfNeeded(handle, c.desc, c.filter, TextureWrapMode::Clamp, "Mask")) << c.name;
    EXPECT_FALSE(before) << c.name;  // released first
    EXPECT_EQ(handle->referenceSize(), Vector2Int(c.desc.width, c.desc.height)) << c.name;
  }
}

}  // namespace
}  // namespace engine
