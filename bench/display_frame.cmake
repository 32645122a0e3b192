# One windowed frame at 1920 x 1080 of a 500-element page with a live view (compose and present,
# on an Xvfb the bench starts unless DISPLAY names a display), with the median and 99th
# percentile of each part and the allocations of a steady frame; and today's headless frame of
# the same page for comparison.
find_package(X11)
if(TARGET engine_display AND TARGET X11::X11)
  project_add_bench(bench_display_frame
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_frame.cpp
            ${PROJECT_SOURCE_DIR}/tests/player/XvfbDisplay.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS engine_display engine_ui engine_runtime X11::X11)
endif()
