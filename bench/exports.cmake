# The Word and Excel exports: the RTF of a 20 000-row list and the ".xls" files of 130 000
# records, in time and MB/s.
add_executable(exports_bench exports_bench.cpp)
target_link_libraries(exports_bench PRIVATE qm_reports qm_dataset qm_xls qm_richtext qm_dbase qm_core
                                            benchmark::benchmark)
qm_warnings(exports_bench)
