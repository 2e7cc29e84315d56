# The parcel search over 100 000 parcels: the all-empty search and the old-plan view search
# as the search form runs them (a query dataset reading every row), each paired with the
# same statement run by platform/sql alone.
add_executable(cadastre_search_bench cadastre_search_bench.cpp)
target_link_libraries(cadastre_search_bench PRIVATE qm_cadastre qm_db qm_dataset qm_dbsql qm_dbase qm_core
                                                    benchmark::benchmark)
qm_warnings(cadastre_search_bench)
