# The studio's controls in the UI framework: one frame of a range-graph drag (the drag step
# writing the profile, then both views redrawn), counted with the allocation counter (it must
# allocate nothing once warm).
if(TARGET appweave_ui_framework)
  project_add_bench(bench_ui_studio_controls
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_studio_controls.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_ui_framework)
endif()
