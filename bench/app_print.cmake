# Printing and plotting from the map window: the 200 000 plain lines to one PDF page and to
# an HP-GL/2 plot file at 1:10 000 (bench/README.md).
if(QM_BUILD_GUI)
  add_executable(bench_app_print app_print_bench.cpp $<TARGET_OBJECTS:qm_bench_qtmain>)
  target_link_libraries(bench_app_print PRIVATE qm_app qm_bench_plainlines qm_mapio qm_map qm_db qm_geo qm_core_qt
                                                qm_core benchmark::benchmark Qt6::Widgets Qt6::PrintSupport)
  qm_warnings(bench_app_print)
endif()
