# Local SQL over dBASE files beside native SQLite tables holding the same rows: GROUP BY
# with SUM over 200 000 sub-compartments, and a two-table LEFT JOIN.
find_package(SQLite3 REQUIRED)
add_executable(dbsql_bench dbsql_bench.cpp)
target_link_libraries(dbsql_bench PRIVATE qm_dbsql qm_dbase qm_core benchmark::benchmark SQLite::SQLite3)
qm_warnings(dbsql_bench)
