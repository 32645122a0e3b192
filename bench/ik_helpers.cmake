# The solver helpers per frame: the hand pose fit on both hands of the test humanoid (Iterations 2
# and 20), the hand placement of one hand, the generation-2 root stage and spline trunk solve, with
# allocations counted by the replaced global operator new of tests/support/AllocationCounter.
if(TARGET appweave_ik AND TARGET test_fixtures_avatar AND TARGET appweave_solver_gen2)
  project_add_bench(bench_ik_helpers
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ik_helpers.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/ik/HandFitTestSupport.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/ik/Gen2HelperTestSupport.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/ik/PlacementTestSupport.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_ik test_fixtures_avatar)
endif()
