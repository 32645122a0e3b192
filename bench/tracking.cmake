# Throughput of the tracking intake: frames through a subscriber worker and frame parsing.
if(TARGET appweave_tracking AND TARGET fake_tracking_service_core)
  project_add_bench(bench_tracking
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tracking.cpp
    DEPS appweave_tracking fake_tracking_service_core)
endif()
