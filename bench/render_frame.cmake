# The headless renderer: one 1280 × 720 frame (clear, a CPU-skinned 55-bone humanoid of about
# 20,000 lit triangles with depth test, 2,000 GL lines, 20 line renderers), serial and with the
# rasteriser's tiles on the thread pool, with allocations counted over 100 warm frames; skinning
# alone; a 1440 × 1080 RGB upload plus blit; a 1280 × 720 PNG write; the same frame through the
# scriptable pipeline, alone and with a 1440 × 1080 picture copied in before the opaques. The humanoid comes from the
# generator's detailed option, so it needs the test fixtures.
if(TARGET engine_render AND TARGET humanoid_synth AND TARGET platform_parallel)
  project_add_bench(bench_render_frame
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_frame.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS engine_render humanoid_synth platform_parallel)
endif()
