# Per-call cost of the motion solver's compact run (55-joint skeleton).
if(TARGET clipwright_postprocessor)
  project_add_bench(bench_postprocessor SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/postprocessor.cpp
                    DEPS clipwright_postprocessor)
endif()
