# The inventory searches: the query builder's five-condition statement and the tree-species
# join over 20 000 sub-compartments and 150 000 species rows, through the result data set
# the search forms show, beside the same statement run by the local SQL alone.
add_executable(forest_search_bench forest_search_bench.cpp)
target_link_libraries(forest_search_bench PRIVATE qm_forest qm_dataset qm_dbsql qm_dbase qm_core benchmark::benchmark)
qm_warnings(forest_search_bench)
