# The immediate drawing kit: one batch of 1,000 lines, 100 solid shapes and a 1,000-value screen
# graph, recorded only (GL call log with drawing off: the kit's own work) and drawn at 1280 × 720
# through the rasteriser (with the camera's clear, and that frame without the batch for
# comparison); allocations after the first batch are counted.
if(TARGET appweave_viewport)
  project_add_bench(bench_gldraw
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gldraw.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/viewport/GlDrawWorkloadSupport.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_viewport)
endif()
