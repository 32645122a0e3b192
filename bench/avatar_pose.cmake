# Per-frame pose application, solving and world-pose capture on 1, 4 and 8 avatars of a 70-bone
# rig, the warm-frame allocation check, and the one-off rest-pose capture and name matching. The
# later solver libraries are stood in for by the test fakes, so it needs the test fixtures.
if(TARGET appweave_avatar AND TARGET test_fixtures_avatar)
  project_add_bench(bench_avatar_pose
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/avatar_pose.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_avatar test_fixtures_avatar)
endif()
