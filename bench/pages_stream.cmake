# The stream sections: a 40-line status report read as each 0.5 s refresh does, and the
# sections' watchers in a player-loop frame.
if(TARGET appweave_pages)
  project_add_bench(bench_pages_stream
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/pages_stream.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_pages)
endif()
