# The browser page's frame over a large workspace (1,000 takes, 200 body descriptions, 100
# avatars): every watcher, per-frame routine and the name label, with the allocations of an idle
# frame counted.
if(TARGET appweave_browser)
  project_add_bench(bench_ui_browser
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_browser.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_browser engine_runtime)
endif()
