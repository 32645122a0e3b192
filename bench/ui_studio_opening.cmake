# The studio opening's per-frame work on the test humanoid (55 bones, skinned): an avatar-tab frame
# of the joint view (playback loop with the solve faked, bone lines and markers, hover pick), bone
# picking over 200 bones, the view's real raster cost into its 600 x 300 texture, and the joint
# lists' allowed-bone rule over a 200-bone avatar.
if(TARGET appweave_studio AND TARGET test_fixtures_avatar)
  project_add_bench(bench_ui_studio_opening
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_studio_opening.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_studio test_fixtures_avatar engine_runtime)
endif()
