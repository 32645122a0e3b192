# The first-generation body solver: Update of 1, 4 and 8 avatars (a 55-bone source onto a target of
# about 150 bones), the limb pass in parallel and serially, and the warm limb records' allocation
# check. Built over the synthetic humanoid of the test fixtures.
if(TARGET appweave_solver_gen1 AND TARGET test_fixtures_avatar)
  project_add_bench(bench_solver_gen1
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/solver_gen1.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_solver_gen1 test_fixtures_avatar)
endif()
