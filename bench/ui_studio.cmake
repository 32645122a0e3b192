# The studio view, first half: the edit road per slider event (profile row -> editor copy ->
# solver data -> preview view -> overlay visibility), the per-frame hover poll, the guide
# preview's world matrices and bend indicators, the trails and the reference trunk per playback
# frame; allocations counted once warm.
if(TARGET appweave_studio)
  project_add_bench(bench_ui_studio
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_studio.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_studio)
endif()
