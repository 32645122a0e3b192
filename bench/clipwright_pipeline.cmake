# The whole clipwright pipeline on a generated 10-minute take (12,000 raw frames).
if(TARGET clipwright_pipeline AND TARGET take_synth)
  project_add_bench(bench_clipwright_pipeline SOURCES ${CMAKE_CURRENT_LIST_DIR}/clipwright_pipeline.cpp
                    DEPS clipwright_pipeline take_synth)
endif()
