# The studio page's bench (bench/studio_page.sh): the bare SDL2 program it runs beside the
# studio, and the frame probe it preloads into both. Neither is a Google Benchmark program: the
# runner starts an Xvfb, the fake tracking service and both programs, and prints the figures side
# by side.
find_package(SDL2)
if(TARGET SDL2::SDL2)
  add_executable(bare_present ${CMAKE_CURRENT_LIST_DIR}/bare_present.cpp)
  target_link_libraries(bare_present PRIVATE SDL2::SDL2 project_warnings)
  add_library(studio_frame_probe SHARED ${CMAKE_CURRENT_LIST_DIR}/frame_probe_preload.cpp)
  target_link_libraries(studio_frame_probe PRIVATE project_warnings)
endif()
