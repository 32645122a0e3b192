# The avatar files and viewers: avatar file write and read, looping clip sampling, the take bake's
# per-frame work, the chain IK solve, and the import of every generated humanoid file (total time
# and longest main-thread step). The solver libraries are stood in for by the test fakes and the
# files come from the humanoid generator, so it needs the test fixtures.
if(TARGET appweave_avatar AND TARGET test_fixtures_avatar AND TARGET humanoid_synth)
  project_add_bench(bench_avatar_files
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/avatar_files.cpp
    DEPS appweave_avatar test_fixtures_avatar humanoid_synth)
endif()
