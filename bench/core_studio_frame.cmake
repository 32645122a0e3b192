# The studio's per-frame path for 1 and 4 tracked people: decode into pooled poses, pose with the
# real IK rig, a first-generation solve step and the OSC send per character, with allocations per
# frame. Built over the synthetic humanoid of the test fixtures.
if(TARGET appweave_core AND TARGET appweave_bridges AND TARGET appweave_solver_gen1 AND TARGET test_fixtures_avatar)
  project_add_bench(bench_core_studio_frame
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_studio_frame.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/ik/IkTestSupport.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_core appweave_bridges appweave_solver_gen1 test_fixtures_avatar)
endif()
