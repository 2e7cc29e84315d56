# The sub-compartment list of a generated project (20 000 rows, and a 2 000-row cut):
# prepared, laid out and rendered to PDF, beside the same SELECT in native SQLite and
# LibreOffice headless printing the rows as an RTF table to PDF (when soffice is present).
if(QM_BUILD_GUI)
  find_package(SQLite3 REQUIRED)
  add_executable(reports_bench reports_bench.cpp)
  target_link_libraries(reports_bench PRIVATE qm_reports qm_report qm_map qm_db qm_core benchmark::benchmark
                                              SQLite::SQLite3 Qt6::Gui)
  qm_warnings(reports_bench)
endif()
