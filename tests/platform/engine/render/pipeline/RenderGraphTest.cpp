/*
 * Drives a render graph by hand, without a pipeline, and reads the resulting pixels straight from
 * the target's memory. A frame begins recording, adds passes that declare what they read and
 * write, and then executes their render functions. Handles made while recording stand for textures
 * that can be reached during execution and expire with the frame. The tests cover copies, lists of
 * renderers, culling of passes, clearing of temporary textures, and the errors for wrong
 * declarations.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/render/pipeline/Blitter.h"
#include "platform/engine/render/pipeline/RTHandles.h"
#include "platform/engine/render/pipeline/RenderGraph.h"
#include "tests/platform/engine/render/RenderTestSupport.h"
#include "tests/platform/engine/render/pipeline/PipelineTestSupport.h"

namespace engine {
namespace {

using test_support::kBlack;
using test_support::kBlue;
using test_support::kGreen;
using test_support::kRed;
using test_support::kWhite;
using test_support::kYellow;

class RenderGraphTest : public ::testing::Test {
 protected:
  test_support::RenderScope scope_;
  RenderGraph graph_{"Test"};

  // Row by row, starting at index 0; Apply comes last so that the pixels just set are the ones
  // sampled.
  static Ref<Texture2D> MakeTexture(int width, int height, const std::vector<Color32>& pixels) {
    Ref<Texture2D> t = Texture2D::Create(width, height);
    t->SetPixels32(pixels);
    t->Apply();
    return t;
  }

  // The fill is a colour the test can recognise afterwards, so pixels that a pass did not touch
  // show up in the comparison.
  static Ref<RenderTexture> Target(int width, int height, Color32 fill) {
    Ref<RenderTexture> rt = RenderTexture::Create(width, height, 24);
    std::fill_n(rt->colorBuffer(), width * height, fill);
    return rt;
  }

  // Runs record inside one frame of the graph.
  template <class Record>
  void Frame(Record record) {
    // The passes have run by the time Frame returns, so pass data and render functions may refer
    // to locals of the test.
    graph_.BeginRecording();
    record();
    graph_.EndRecordingAndExecute();
  }
};

TEST_F(RenderGraphTest, BlitPassCopiesTheTextureIntoTheTargetExactly) {
  // Every pixel is different, so a shifted or mirrored copy cannot pass by chance, and the alphas
  // 128, 0 and 1 would reveal any blending with the white target.
  const std::vector<Color32> source = {{10, 20, 30, 255},  {40, 50, 60, 255},  {70, 80, 90, 128}, {100, 110, 120, 0},
                                       {130, 140, 150, 255}, {160, 170, 180, 255}, {190, 200, 210, 1}, {220, 230, 240, 255}};
  const Ref<Texture2D> texture = MakeTexture(4, 2, source);
  const auto at = [&](int x, int y) { return source[static_cast<size_t>(y * 4 + x)]; };
  // A scale of -1 with an offset of 1 turns u into 1 - u: the centre of column 0, 0.125, samples
  // at 0.875, which is column 3.
  struct Case {
    const char* name;
    Vector2 scale;
    Vector2 offset;
    bool mirrorX;
    bool mirrorY;
  } cases[] = {
      {"copy", {1, 1}, {0, 0}, false, false},
      {"left to right", {-1, 1}, {1, 0}, true, false},
      {"upside down", {1, -1}, {0, 1}, false, true},
  };
  // The same pixels are expected under both settings, so the copy has to make up for the texture
  // origin itself.
  for (bool uvAtTop : {false, true}) {
    SystemInfo::SetGraphicsUVStartsAtTop(uvAtTop);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (uvAtTop ? ", uv at top" : ""));
      const Ref<RenderTexture> target = Target(4, 2, kWhite);
      Frame([&] {
        // The handles wrap textures that the test owns, so they can be dropped after the frame
        // without destroying them.
        const TextureHandle from = graph_.ImportTexture(RTHandles::Alloc(Ref<Texture>(texture)));
        const TextureHandle to = graph_.ImportTexture(RTHandles::Alloc(target));
        graph_.AddBlitPass(from, to, c.scale, c.offset);
      });
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
          EXPECT_EQ(target->colorBuffer()[y * 4 + x], at(c.mirrorX ? 3 - x : x, c.mirrorY ? 1 - y : y)) << x << ", " << y;
        }
      }
    }
  }
}

TEST_F(RenderGraphTest, BlitterFillsTheViewportOnlyWithPointOrBilinearSampling) {
  // Two texels stretched over the four middle pixels of a row of six.
  const Ref<Texture2D> texture = MakeTexture(2, 1, {{0, 0, 0, 255}, {200, 100, 0, 255}});
  // Left on bilinear for both cases, so the point case fails if the texture's setting is used
  // instead of the argument.
  texture->SetFilterMode(FilterMode::Bilinear);  // the copy's own filter decides
  // At 0.75 texels a pixel lies a quarter of the way from centre 0.5 to centre 1.5, giving 200 ×
  // 0.25 = 50 and 100 × 0.25 = 25. At 1.25 the share is three quarters, giving 150 and 75. The
  // outer two pixels lie beyond the centres and are clamped to the edge texels.
  struct Case {
    bool bilinear;
    std::vector<Color32> row;
  } cases[] = {
      {false, {kWhite, {0, 0, 0, 255}, {0, 0, 0, 255}, {200, 100, 0, 255}, {200, 100, 0, 255}, kWhite}},
      // Texel centres at 0.5 and 1.5; pixel centres at 0.25, 0.75, 1.25, 1.75 texels, clamped.
      {true, {kWhite, {0, 0, 0, 255}, {50, 25, 0, 255}, {150, 75, 0, 255}, {200, 100, 0, 255}, kWhite}},
  };
  for (const Case& c : cases) {
    const Ref<RenderTexture> target = Target(6, 2, kWhite);
    Frame([&] {
      struct Data {
        TextureHandle source;
        bool bilinear = false;
      };
      Data* data = nullptr;
      auto builder = graph_.AddRasterRenderPass<Data>("Fitted copy", data);
      data->source = graph_.ImportTexture(RTHandles::Alloc(Ref<Texture>(texture)));
      data->bilinear = c.bilinear;
      builder.UseTexture(data->source);
      // ReadWrite preserves the white fill, which the row's first and last pixels are expected to
      // keep.
      builder.SetRenderAttachment(graph_.ImportTexture(RTHandles::Alloc(target)), 0, AccessFlags::ReadWrite);
      builder.SetRenderFunc([](Data& d, RasterGraphContext& context) {
        // Starts at column 1 and is 4 wide, so columns 0 and 5 stay outside the copy.
        context.cmd.SetViewport(Rect(1, 0, 4, 2));
        Blitter::BlitTexture(context.cmd, d.source, Vector4(1, 1, 0, 0), 0.0f, d.bilinear);
        context.cmd.SetViewport(Rect(0, 0, 6, 2));
      });
    });
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(std::vector<Color32>(target->colorBuffer() + y * 6, target->colorBuffer() + y * 6 + 6), c.row)
          << (c.bilinear ? "bilinear" : "point") << ", row " << y;
    }
  }
}

TEST_F(RenderGraphTest, BlitterDrawsAMaterialPassWithTheSourceAsItsBlitTexture) {
  const Ref<Texture2D> texture = MakeTexture(1, 1, {{200, 100, 50, 255}});
  Ref<Material> tint = Material::Create(Shader::Find("Headless/UnlitTexture"));
  tint->SetColor(Color(1, 0.5f, 0, 1));
  const Ref<RenderTexture> target = Target(2, 2, kWhite);
  Frame([&] {
    // The pass data is itself a pointer to the material, hence the double pointer to the graph's
    // storage for it.
    Material** data = nullptr;
    auto builder = graph_.AddRasterRenderPass<Material*>("Tinted copy", data);
    *data = tint.get();
    builder.SetRenderAttachment(graph_.ImportTexture(RTHandles::Alloc(target)), 0);
    // The source is wrapped while the pass runs and is not a texture of the graph, so there is no
    // handle to declare with UseTexture.
    builder.SetRenderFunc([texture](Material*& m, RasterGraphContext& context) {
      const std::shared_ptr<RTHandle> source = RTHandles::Alloc(Ref<Texture>(texture));
      Blitter::BlitTexture(context.cmd, *source, Vector4(1, 1, 0, 0), *m, 0);
    });
  });
  // Texel times tint: 200 × 1, 100 × 0.5 and 50 × 0. Index 3 is the corner opposite the first
  // pixel, so the drawn area must reach across the target.
  EXPECT_EQ(target->colorBuffer()[3], Color32(200, 50, 0, 255));
  // The blit leaves its source set on the material that was passed in, a side effect callers
  // sharing a material have to expect.
  EXPECT_EQ(tint->GetTexture("_BlitTexture"), Ref<Texture>(texture));
}

// Three unit-colour quads side by side before an orthographic camera: A (layer 3, red), B (layer
// 4, green) and C (layer 3, blue, queue 3000), two pixels wide each on a 6 × 2 target.
class RendererListTest : public RenderGraphTest {
 protected:
  // The view is 2 units high and, at 6 by 2 pixels, 6 units wide, so a unit is a pixel and centres
  // -2, 0 and 2 fill columns 0-1, 2-3 and 4-5. The camera is never rendered; it supplies the view
  // and the culling for the lists.
  void SetUp() override {
    const Ref<GameObject> go = GameObject::Create("Camera");
    camera_ = go->AddComponent<Camera>();
    camera_->SetOrthographic(true);
    camera_->SetOrthographicSize(1.0f);
    target_ = Target(6, 2, kBlack);
    camera_->SetTargetTexture(target_);
    a_ = Quad(-2.0f, 3, Color(1, 0, 0, 1), 2000);
    b_ = Quad(0.0f, 4, Color(0, 1, 0, 1), 2000);
    c_ = Quad(2.0f, 3, Color(0, 0, 1, 1), 3000);
  }

  // Returns the renderer so that a test can change its material or rendering layers later. The
  // queue is set on the material, which is where the list's filter takes it from.
  static Ref<MeshRenderer> Quad(float x, int layer, Color color, int queue) {
    const Ref<GameObject> go = GameObject::Create("Quad");
    go->SetLayer(layer);
    go->transform()->SetPosition(Vector3(x, 0, 2));
    go->transform()->SetLocalScale(Vector3(2, 2, 1));
    go->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Get(PrimitiveType::Quad));
    Ref<Material> m = Material::Create(Shader::Find("Headless/UnlitColor"));
    m->SetColor(color);
    m->SetRenderQueue(queue);
    Ref<MeshRenderer> r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterials({m});
    return r;
  }

  // Draws the list into the cleared target; returns its first row (both rows must match).
  std::vector<Color32> Draw(const FilteringSettings& filtering, const std::vector<std::string>& tags,
                            const Ref<Material>& overrideMaterial = {}) {
    // Cleared by hand because the target is imported and is drawn to repeatedly; 1.0 is the far
    // depth, so nothing left from the previous list can hide a quad.
    std::fill_n(target_->colorBuffer(), 12, kBlack);
    std::fill_n(target_->depthBuffer(), 12, 1.0f);
    Frame([&] {
      SortingSettings sorting(camera_.get());
      sorting.criteria = SortingCriteria::CommonOpaque;
      DrawingSettings drawing;
      drawing.sortingSettings = sorting;
      // A renderer is drawn if its material has a pass for at least one of these tags.
      for (size_t i = 0; i < tags.size(); ++i) drawing.SetShaderPassName(static_cast<int>(i), ShaderTagId(tags[i]));
      // An empty reference, the default, leaves the renderers with their own materials.
      drawing.overrideMaterial = overrideMaterial;
      RendererListHandle* data = nullptr;
      // The list is created inside the recording and declared to the pass before its render
      // function may draw it.
      auto builder = graph_.AddRasterRenderPass<RendererListHandle>("Draw list", data);
      *data = graph_.CreateRendererList(RendererListParams(CullingResults{camera_.get()}, drawing, filtering));
      builder.UseRendererList(*data);
      builder.SetRenderAttachment(graph_.ImportTexture(RTHandles::Alloc(target_)), 0);
      builder.SetRenderFunc([](RendererListHandle& list, RasterGraphContext& context) { context.cmd.DrawRendererList(list); });
    });
    const std::vector<Color32> row(target_->colorBuffer(), target_->colorBuffer() + 6);
    EXPECT_EQ(std::vector<Color32>(target_->colorBuffer() + 6, target_->colorBuffer() + 12), row);
    return row;
  }

  Ref<Camera> camera_;
  Ref<RenderTexture> target_;
  Ref<MeshRenderer> a_, b_, c_;
};

TEST_F(RendererListTest, DrawsOnlyTheRenderersOfItsLayersQueuesAndTags) {
  const int32_t layer3 = 1 << 3;
  const int32_t layer4 = 1 << 4;
  // Layer, queue range, tag and rendering layer each narrow the list independently, and a quad has
  // to get through them all to appear in the row.
  struct Case {
    const char* name;
    FilteringSettings filtering;
    std::vector<std::string> tags;
    std::vector<Color32> row;
  } cases[] = {
      {"layer 3 opaque", FilteringSettings(RenderQueueRange::opaque(), layer3), {"Unlit"}, {kRed, kRed, kBlack, kBlack, kBlack, kBlack}},
      {"layers 3, 4 opaque",
       FilteringSettings(RenderQueueRange::opaque(), layer3 | layer4),
       {"Unlit"},
       {kRed, kRed, kGreen, kGreen, kBlack, kBlack}},
      {"layer 3 transparent",
       FilteringSettings(RenderQueueRange::transparent(), layer3),
       {"Unlit"},
       {kBlack, kBlack, kBlack, kBlack, kBlue, kBlue}},
      {"every renderer", FilteringSettings::defaultValue(), {"ForwardLit", "Unlit"}, {kRed, kRed, kGreen, kGreen, kBlue, kBlue}},
      {"no matching tag", FilteringSettings::defaultValue(), {"ForwardLit"}, std::vector<Color32>(6, kBlack)},
      {"rendering layer 2", FilteringSettings(RenderQueueRange::all(), -1, 2u), {"Unlit"}, {kBlack, kBlack, kGreen, kGreen, kBlack, kBlack}},
  };
  // Adds bit 2 to B alone. The last case filters on that bit and so finds B, while the earlier
  // ones do not depend on it.
  b_->SetRenderingLayerMask(2u | 1u);
  for (const Case& c : cases) EXPECT_EQ(Draw(c.filtering, c.tags), c.row) << c.name;

  // What the camera does not see is not drawn, whatever the filter.
  camera_->SetCullingMask(~layer3);
  EXPECT_EQ(Draw(FilteringSettings::defaultValue(), {"Unlit"}), (std::vector<Color32>{kBlack, kBlack, kGreen, kGreen, kBlack, kBlack}));
}

TEST_F(RendererListTest, OverrideMaterialDrawsTheMatchingRenderersInItsPass) {
  Ref<Material> yellow = Material::Create(Shader::Find("Headless/UnlitColor"));
  yellow->SetColor(Color(1, 1, 0, 1));
  // B's material has no pass of the tag: it stays out even with an override.
  b_->SetSharedMaterials({Material::Create(Shader::Fallback())});
  // A and C have an Unlit pass and come out yellow. Tags are matched against the renderer's own
  // material, so B is missing although the override could draw it.
  EXPECT_EQ(Draw(FilteringSettings::defaultValue(), {"Unlit"}, yellow),
            (std::vector<Color32>{kYellow, kYellow, kBlack, kBlack, kYellow, kYellow}));
  // The ForwardLit tag now lets B in through its fallback material. C drops out since its own
  // queue, 3000, lies outside the opaque range; the override does not alter that.
  EXPECT_EQ(Draw(FilteringSettings(RenderQueueRange::opaque()), {"Unlit", "ForwardLit"}, yellow),
            (std::vector<Color32>{kYellow, kYellow, kYellow, kYellow, kBlack, kBlack}));
}

TEST_F(RenderGraphTest, RunsPassesInRecordingOrderAndCullsThoseWhoseResultsNothingReads) {
  std::vector<std::string> ran;
  const Ref<RenderTexture> target = Target(2, 1, kWhite);
  // Each pass carries its name and the log to append it to, so ran lists the passes that were
  // executed, in their order of execution.
  struct Data {
    std::vector<std::string>* ran = nullptr;
    std::string name;
    TextureHandle read;
  };
  Frame([&] {
    TextureDesc desc(2, 1);
    desc.clearColor = Color(0, 0, 1, 1);
    desc.name = "Scratch";
    const TextureHandle scratch = graph_.CreateTexture(desc);
    const TextureHandle out = graph_.ImportTexture(RTHandles::Alloc(target));
    // An invalid read handle stands for a pass without input; it logs its name but draws nothing,
    // leaving its target as the graph prepared it.
    const auto add = [&](const std::string& name, TextureHandle write, TextureHandle read, bool cullable) {
      Data* data = nullptr;
      auto builder = graph_.AddRasterRenderPass<Data>(name, data);
      *data = {&ran, name, read};
      builder.SetRenderAttachment(write, 0);
      if (read.IsValid()) builder.UseTexture(read);
      builder.AllowPassCulling(cullable);
      builder.SetRenderFunc([](Data& d, RasterGraphContext& context) {
        d.ran->push_back(d.name);
        if (d.read.IsValid()) Blitter::BlitTexture(context.cmd, d.read, Vector4(1, 1, 0, 0), 0.0f, false);
      });
    };
    add("unread", scratch, {}, true);  // what it wrote is written again before anyone reads it: still read later
    add("kept", scratch, {}, false);
    // Nothing in the graph reads this pass's target, yet it survives although it may be culled,
    // because it writes to an imported texture that outlives the frame.
    add("copy out", out, scratch, true);
    const TextureHandle lonely = graph_.CreateTexture(TextureDesc(1, 1));
    add("nobody reads this", lonely, {}, true);
  });
  // The first pass counts as feeding the copy (the graph does not track overwrites); the last
  // pass wrote a texture nothing read.
  EXPECT_EQ(ran, (std::vector<std::string>{"unread", "kept", "copy out"}));
  // The scratch texture was cleared to its clear colour on first use, then copied out.
  EXPECT_EQ(target->colorBuffer()[0], kBlue);
  // Blue can have come from nowhere but the clear colour, as neither pass that writes to the
  // scratch texture draws into it.
  EXPECT_EQ(target->colorBuffer()[1], kBlue);
}

TEST_F(RenderGraphTest, ATextureWithDepthStartsEachFrameAtItsClearColourAndFarDepth) {
  // 40 rows: two bands of the clear. The first frame leaves red and depth 0.25 in its texture,
  // which goes back to the pool of temporaries; the second frame's texture of the same kind must
  // start cleared whatever it held.
  constexpr int kW = 8, kH = 40;
  struct Data {
    TextureHandle texture;
    bool scribble = false;
    std::vector<Color32>* colour = nullptr;
    std::vector<float>* depth = nullptr;
  };
  std::vector<Color32> colour;
  std::vector<float> depth;
  // The order matters: the first round dirties a texture, the second records what it finds before
  // anything is drawn.
  for (const bool scribble : {true, false}) {
    Frame([&] {
      TextureDesc desc(kW, kH);
      desc.depthBufferBits = 24;
      desc.clearColor = Color(0, 0, 1, 1);
      desc.name = "Scratch";
      Data* data = nullptr;
      auto builder = graph_.AddRasterRenderPass<Data>("Look", data);
      *data = {graph_.CreateTexture(desc), scribble, &colour, &depth};
      builder.SetRenderAttachment(data->texture, 0);
      // The pass's texture is read by no other pass, so it would be culled and the render function
      // never called.
      builder.AllowPassCulling(false);
      builder.SetRenderFunc([](Data& d, RasterGraphContext&) {
        // A handle converts to its real texture while the graph is executing; during recording the
        // same cast throws.
        const Ref<RenderTexture> rt = static_cast<const RTHandle&>(d.texture).rt();
        const size_t n = static_cast<size_t>(rt->width()) * static_cast<size_t>(rt->height());
        if (d.scribble) {
          std::fill_n(rt->colorBuffer(), n, kRed);
          std::fill_n(rt->depthBuffer(), n, 0.25f);
        } else {
          // Copied out at once, since the temporary texture belongs to the graph and may be reused
          // after the frame.
          d.colour->assign(rt->colorBuffer(), rt->colorBuffer() + n);
          d.depth->assign(rt->depthBuffer(), rt->depthBuffer() + n);
        }
      });
    });
  }
  EXPECT_EQ(colour, std::vector<Color32>(kW * kH, kBlue));
  EXPECT_EQ(depth, std::vector<float>(kW * kH, 1.0f));
}

TEST_F(RenderGraphTest, HandlesWorkOnlyInTheirFrameAndBadDeclarationsThrow) {
  const Ref<RenderTexture> target = Target(1, 1, kWhite);
  // Declared outside the frame so that the same handle can be tried during recording, after
  // execution and in a later frame.
  TextureHandle kept;
  Frame([&] {
    kept = graph_.ImportTexture(RTHandles::Alloc(target));
    EXPECT_TRUE(kept.IsValid());
    int* data = nullptr;
    auto builder = graph_.AddRasterRenderPass<int>("Declarations", data);
    // The refused declarations throw on the spot and leave the builder usable: the valid
    // attachment further down still completes the pass.
    EXPECT_THROW(builder.SetRenderAttachment(kept, 1), ArgumentException);
    EXPECT_THROW(builder.SetRenderAttachment(TextureHandle::nullHandle(), 0), ArgumentException);
    const TextureHandle picture = graph_.ImportTexture(RTHandles::Alloc(Ref<Texture>(Texture2D::whiteTexture())));
    EXPECT_THROW(builder.SetRenderAttachment(picture, 0), ArgumentException);  // not drawable
    EXPECT_THROW(graph_.ImportTexture(nullptr), ArgumentException);
    EXPECT_THROW(static_cast<void>(static_cast<const RTHandle&>(kept)), InvalidOperationException);  // not running yet
    builder.SetRenderAttachment(kept, 0);
    builder.SetRenderFunc([](int&, RasterGraphContext&) {});
  });
  EXPECT_FALSE(kept.IsValid());
  EXPECT_THROW(static_cast<void>(static_cast<const RTHandle&>(kept)), InvalidOperationException);
  // Textures can be created during recording only, so between two frames the call is refused.
  EXPECT_THROW(graph_.CreateTexture(TextureDesc(1, 1)), InvalidOperationException);
  // Recording is opened by hand here because this frame is meant to end with an error whose log
  // has to be captured.
  graph_.BeginRecording();
  EXPECT_FALSE(kept.IsValid());  // a later frame
  int* data = nullptr;
  // Stays without a render function on purpose, which is found out at execution.
  auto builder = graph_.AddRasterRenderPass<int>("Stale", data);
  EXPECT_THROW(builder.SetRenderAttachment(kept, 0), ArgumentException);
  EXPECT_THROW(graph_.CreateTexture(TextureDesc(0, 4)), ArgumentException);
  // The first graph is still recording at this point, which is what makes the second one's start
  // fail.
  RenderGraph other("Other");
  EXPECT_THROW(other.BeginRecording(), InvalidOperationException);  // one graph at a time
  LogCapture log;
  // An incomplete pass is reported in the log and does not throw, so the frame still closes
  // normally.
  graph_.EndRecordingAndExecute();
  EXPECT_TRUE(log.Contains(LogType::Error, "'Stale' has no render function"));
}

TEST_F(RenderGraphTest, GlobalTexturesNeedAPassThatMaySetThem) {
  const Ref<RenderTexture> target = Target(1, 1, kWhite);
  const Ref<RenderTexture> mask = Target(1, 1, kGreen);
  const int maskId = Shader::PropertyToID("_TestMask");
  const int afterId = Shader::PropertyToID("_TestAfter");
  // Global textures outlast a test, so both are emptied first; otherwise the refused round could
  // find an old value and fail.
  Shader::SetGlobalTexture(maskId, {});
  Shader::SetGlobalTexture(afterId, {});
  LogCapture log;
  // The refused round has to come first, while the globals are still empty; after the allowed one
  // they hold the mask.
  for (bool allowed : {false, true}) {
    Frame([&] {
      TextureHandle* data = nullptr;
      auto builder = graph_.AddRasterRenderPass<TextureHandle>("Globals", data);
      *data = graph_.ImportTexture(RTHandles::Alloc(mask));
      builder.UseTexture(*data);
      builder.SetRenderAttachment(graph_.ImportTexture(RTHandles::Alloc(target)), 0);
      builder.AllowGlobalStateModification(allowed);
      // Here the graph sets the global itself once the pass has run, in contrast to the render
      // function below, which sets one while running.
      if (allowed) builder.SetGlobalTextureAfterPass(*data, afterId);
      // In the refused round this call fails during execution. The graph logs the exception
      // instead of passing it on, so Frame returns and the second round can run.
      builder.SetRenderFunc([maskId](TextureHandle& m, RasterGraphContext& context) { context.cmd.SetGlobalTexture(maskId, m); });
    });
    EXPECT_EQ(Shader::GetGlobalTexture(maskId), allowed ? Ref<Texture>(mask) : Ref<Texture>()) << allowed;
    EXPECT_EQ(Shader::GetGlobalTexture(afterId), allowed ? Ref<Texture>(mask) : Ref<Texture>()) << allowed;
  }
  EXPECT_TRUE(log.Contains(LogType::Exception, "does not allow global state modification"));
}

}  // namespace
}  // namespace engine
