# The engine's frame loop (allocations per frame, overhead per behaviour) and world-pose reads.
if(TARGET engine_runtime)
  project_add_bench(bench_engine_frame_loop
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_frame_loop.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS engine_runtime)
endif()
