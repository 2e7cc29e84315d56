# Forest map file: writing and reading a generated map of about 50 MB, beside a plain
# line-splitting pass over the same bytes.
add_executable(mapio_forestmap_bench mapio_forestmap_bench.cpp)
target_link_libraries(mapio_forestmap_bench PRIVATE qm_mapio qm_map qm_geo qm_core benchmark::benchmark)
qm_warnings(mapio_forestmap_bench)
# Opening the same map from disk in a fresh process against a fresh process that parses its
# numbers with std::from_chars: bench_mapopen (bench/README.md).
add_executable(bench_mapopen mapopen_main.cpp)
target_link_libraries(bench_mapopen PRIVATE qm_mapio qm_map qm_geo qm_core)
qm_warnings(bench_mapopen)
