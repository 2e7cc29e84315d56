# The dBASE engine side by side with shapelib's DBF reader (libshp-dev; benchmark only).
find_library(QM_SHAPELIB NAMES shp REQUIRED)
find_path(QM_SHAPELIB_INCLUDE shapefil.h REQUIRED)
add_executable(dbase_bench dbase_bench.cpp)
target_include_directories(dbase_bench SYSTEM PRIVATE "${QM_SHAPELIB_INCLUDE}")
target_link_libraries(dbase_bench PRIVATE qm_dbase benchmark::benchmark ${QM_SHAPELIB})
qm_warnings(dbase_bench)
