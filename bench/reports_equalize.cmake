# The management sheet of a generated enterprise of 20 000 sub-compartments with the areas
# equalised first (a count and an equalisation per compartment): the time to its first page,
# beside the same per-compartment statements in native SQLite.
if(QM_BUILD_GUI)
  find_package(SQLite3 REQUIRED)
  add_executable(reports_equalize_bench reports_equalize_bench.cpp)
  target_link_libraries(reports_equalize_bench PRIVATE qm_reports qm_report qm_map qm_db qm_core
                                                       benchmark::benchmark SQLite::SQLite3 Qt6::Gui)
  qm_warnings(reports_equalize_bench)
endif()
