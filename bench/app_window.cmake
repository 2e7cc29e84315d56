# The map window: full redraw of the plain lines, Stop to idle, start to the first paint of
# the demo project (bench/README.md).
if(QM_BUILD_GUI)
  add_executable(bench_app_window app_window_bench.cpp $<TARGET_OBJECTS:qm_bench_qtmain>)
  target_link_libraries(bench_app_window PRIVATE qm_app_forms qm_app qm_bench_plainlines qm_mapio qm_map qm_db qm_geo
                                                 qm_core_qt qm_core benchmark::benchmark Qt6::Widgets)
  target_compile_definitions(bench_app_window PRIVATE QM_SHARE_DIR="${QM_SHARE_DIR}")
  add_dependencies(bench_app_window qm_share)
  qm_warnings(bench_app_window)
endif()
