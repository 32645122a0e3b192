# Bone-name matching of a rig to the reference skeleton: the matcher's set-up, the whole match
# routine over 55- and 70-bone rigs, and the name functions it runs per bone.
if(TARGET appweave_avatar AND TARGET test_fixtures_avatar)
  project_add_bench(bench_avatar_matching
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/avatar_matching.cpp
    DEPS appweave_avatar test_fixtures_avatar)
endif()
