# The main of the benchmarks that need widgets: a QApplication on the offscreen platform
# unless one is chosen.
if(QM_BUILD_GUI)
  add_library(qm_bench_qtmain OBJECT qt_bench_main.cpp)
  target_link_libraries(qm_bench_qtmain PRIVATE benchmark::benchmark Qt6::Widgets)
  qm_warnings(qm_bench_qtmain)
endif()
