# Recording and loading throughput of the packet store (one take of object-frame-sized records).
if(TARGET appweave_foundation)
  project_add_bench(bench_foundation_packet_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/foundation_packet_store.cpp
                    DEPS appweave_foundation)
endif()
