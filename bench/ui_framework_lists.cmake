# The UI framework's lists and indicators: a 2,000-row tree list's SetItems, filter and geometry
# passes (with the frames that apply them), and repaints of the gradient strip and the progress
# pulse, whose allocations are counted (they must allocate nothing once warm).
if(TARGET appweave_ui_framework)
  project_add_bench(bench_ui_framework_lists
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_framework_lists.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_ui_framework)
endif()
