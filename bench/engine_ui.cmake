# The UI: styles, layout and repaint of a 500-element page after a full invalidation, a frame
# with no change and a pointer sweep (both counted with the allocation counter: they must
# allocate nothing once warm), and rasterising the page at 1920 × 1080.
if(TARGET engine_ui)
  project_add_bench(bench_engine_ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_ui.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS engine_ui)
endif()
