# The web side's per-frame costs: usage events into a full stored queue, and requests in flight.
if(TARGET appweave_web AND TARGET fake_web_account_core)
  project_add_bench(bench_web
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/web.cpp
    DEPS appweave_web fake_web_account_core)
endif()
