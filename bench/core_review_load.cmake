# The take review's load of a ten-minute take (36,000 recorded frames): the replay stores opened
# as the review holds them (records kept as bytes, parsed when shown), against a reader that keeps
# every frame decoded beside its bytes, and the whole take captured into a clip. Counters give the
# peak heap growth against the store size.
if(TARGET appweave_core AND TARGET take_synth AND TARGET test_fixtures_avatar)
  project_add_bench(bench_core_review_load
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_review_load.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/ik/IkTestSupport.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_core take_synth test_fixtures_avatar)
endif()
