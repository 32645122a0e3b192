# The second-generation body solver through the avatar's SolverHost, 55-bone source to the 150-bone
# test target with the IK library's helpers: 3,600 frames per run on 1, 4, 8 and 16 avatars, the
# per-phase breakdown, serial against pool limb passes over a few grain sizes, and the frame's
# allocations counted with the replaced global operator new of tests/support/AllocationCounter.
if(TARGET appweave_solver_gen2 AND TARGET appweave_ik AND TARGET test_fixtures_avatar)
  project_add_bench(bench_solver_gen2
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/solver_gen2.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/solver_gen2/Gen2TestSupport.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_solver_gen2 appweave_ik test_fixtures_avatar)
endif()
