# The IK rig's body pass on the test humanoid (1, 4 and 8 characters; hands outside the body and a
# hand pressed into the chest) and the avatar pass, with allocations counted by the replaced global
# operator new of tests/support/AllocationCounter and the model evaluations per clearance solve.
if(TARGET appweave_ik AND TARGET test_fixtures_avatar)
  project_add_bench(bench_ik_rig
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ik_rig.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/ik/IkTestSupport.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_ik test_fixtures_avatar)
endif()
