# Device records: RKV4 encode and decode, hand datagram parsing, hand frame decode and pose track
# sampling.
if(TARGET appweave_bridges)
  project_add_bench(bench_bridges_device
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridges_device.cpp
    DEPS appweave_bridges)
endif()
