# ОГФ 2 and ОГФ 3 of a generated project (20 000 sub-compartments, 60 000 species rows):
# the working table and the cell statements of both forms, beside the same statements over
# the same rows in native SQLite.
if(QM_BUILD_GUI)
  find_package(SQLite3 REQUIRED)
  add_executable(ogf_forms_bench ogf_forms_bench.cpp)
  target_link_libraries(ogf_forms_bench PRIVATE qm_reports qm_report qm_map qm_db qm_core benchmark::benchmark
                                                SQLite::SQLite3)
  qm_warnings(ogf_forms_bench)
endif()
