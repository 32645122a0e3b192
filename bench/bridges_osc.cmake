# OSC output: per-bone messages (a datagram each) and bundled channels into a draining loopback
# socket, allocations per message after warm-up, and one 55-bone frame in every output format.
if(TARGET appweave_bridges)
  project_add_bench(bench_bridges_osc
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridges_osc.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/bridges/OscLoopbackOscSupport.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_bridges)
endif()
