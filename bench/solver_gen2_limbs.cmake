# The second-generation per-limb pass, 55-bone source to the 150-bone test target: serial and on
# the pool, with one skipped finger warning from a pool task every pass, and the source capture;
# allocations are counted with the replaced global operator new of tests/support/AllocationCounter.
if(TARGET appweave_solver_gen2 AND TARGET test_fixtures_avatar)
  project_add_bench(bench_solver_gen2_limbs
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/solver_gen2_limbs.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/solver_gen2/Gen2TestSupport.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_solver_gen2 test_fixtures_avatar)
endif()
