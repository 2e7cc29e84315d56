# format-check: fails when a source file of ours differs from .clang-format's layout.
find_program(CLANG_FORMAT_PROGRAM NAMES clang-format clang-format-14)
if(CLANG_FORMAT_PROGRAM)
  file(GLOB_RECURSE QM_FORMAT_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/core/*.[ch]pp" "${CMAKE_SOURCE_DIR}/core/*.h"
    "${CMAKE_SOURCE_DIR}/db/*.cpp" "${CMAKE_SOURCE_DIR}/db/*.h"
    "${CMAKE_SOURCE_DIR}/map/*.cpp" "${CMAKE_SOURCE_DIR}/map/*.h"
    "${CMAKE_SOURCE_DIR}/geo/*.cpp" "${CMAKE_SOURCE_DIR}/geo/*.h"
    "${CMAKE_SOURCE_DIR}/georef/*.cpp" "${CMAKE_SOURCE_DIR}/georef/*.h"
    "${CMAKE_SOURCE_DIR}/mapio/*.cpp" "${CMAKE_SOURCE_DIR}/mapio/*.h"
    "${CMAKE_SOURCE_DIR}/app/*.cpp" "${CMAKE_SOURCE_DIR}/app/*.h"
    "${CMAKE_SOURCE_DIR}/reports/*.cpp" "${CMAKE_SOURCE_DIR}/reports/*.h"
    "${CMAKE_SOURCE_DIR}/forest/*.cpp" "${CMAKE_SOURCE_DIR}/forest/*.h"
    "${CMAKE_SOURCE_DIR}/cadastre/*.cpp" "${CMAKE_SOURCE_DIR}/cadastre/*.h"
    "${CMAKE_SOURCE_DIR}/platform/*.cpp" "${CMAKE_SOURCE_DIR}/platform/*.h"
    "${CMAKE_SOURCE_DIR}/tools/*.cpp" "${CMAKE_SOURCE_DIR}/tools/*.h"
    "${CMAKE_SOURCE_DIR}/tests/*.cpp" "${CMAKE_SOURCE_DIR}/tests/*.h"
    "${CMAKE_SOURCE_DIR}/bench/*.cpp" "${CMAKE_SOURCE_DIR}/bench/*.h")
  add_custom_target(format-check
    COMMAND ${CLANG_FORMAT_PROGRAM} --dry-run --Werror ${QM_FORMAT_SOURCES}
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" COMMENT "Checking source layout" VERBATIM)
  add_custom_target(format
    COMMAND ${CLANG_FORMAT_PROGRAM} -i ${QM_FORMAT_SOURCES}
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" COMMENT "Formatting sources" VERBATIM)
endif()
