# The capture area page's floor map: one repaint of the map (34 paths, a text and a quad) with a
# hovered handle and its guide line, and the hit test of one pointer position.
if(TARGET appweave_browser)
  project_add_bench(bench_ui_capture_area
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_capture_area.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_browser)
endif()
