# The per-frame kinematics of the body solvers: pose recomputes, chain solves, the bone pose table,
# and the meshers; warm recomputes and chain solves must allocate nothing.
if(TARGET appweave_pose)
  project_add_bench(bench_pose_kinematics
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/pose_kinematics.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_pose)
endif()
