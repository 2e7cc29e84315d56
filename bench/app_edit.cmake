# The map window's editing: the automatic trace of one sub-compartment in a 200 000-line
# map, and building the sign palette (bench/README.md).
if(QM_BUILD_GUI)
  add_executable(app_edit_bench app_edit_bench.cpp $<TARGET_OBJECTS:qm_bench_qtmain>)
  target_link_libraries(app_edit_bench PRIVATE qm_app_forms qm_app qm_mapio qm_map qm_db qm_geo qm_core_qt qm_core
                                               benchmark::benchmark Qt6::Widgets)
  qm_warnings(app_edit_bench)
endif()
