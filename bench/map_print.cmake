# Map printing: every map-sheet level of a zone drawn into a 1920 x 1080 QImage, and the
# print preview's first picture of a 200 000-line map with the time from Stop to idle.
# Reads the fonts and the nomenclature the build generates.
if(QM_BUILD_GUI)
  add_executable(map_print_bench map_print_bench.cpp)
  target_link_libraries(map_print_bench PRIVATE qm_reports_forms qm_map qm_core_qt qm_core benchmark::benchmark
                        Qt6::Widgets)
  target_compile_definitions(map_print_bench PRIVATE QM_SHARE_DIR="${QM_SHARE_DIR}")
  add_dependencies(map_print_bench qm_share)
  qm_warnings(map_print_bench)
endif()
