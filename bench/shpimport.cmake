# The Shapefile import of 1 001 000 vertices against GDAL: bench_shpimport writes the data and
# imports it as a whole process or from memory; bench/shpimport_peer.sh runs it in turns with
# ogr2ogr into memory and with GDAL in process (bench/README.md).
add_executable(bench_shpimport shpimport_main.cpp)
target_link_libraries(bench_shpimport PRIVATE qm_mapio qm_map qm_geo qm_dbase qm_core)
qm_warnings(bench_shpimport)
