# The clipwright program on generated 1-, 10- and 20-minute takes, against the I/O floor.
if(TARGET clipwright AND TARGET take_synth)
  project_add_bench(bench_clipwright_scale SOURCES ${CMAKE_CURRENT_LIST_DIR}/clipwright_scale.cpp
                    DEPS take_synth)
  add_dependencies(bench_clipwright_scale clipwright)
  target_compile_definitions(bench_clipwright_scale PRIVATE
    CLIPWRIGHT_EXE="$<TARGET_FILE:clipwright>")
endif()
