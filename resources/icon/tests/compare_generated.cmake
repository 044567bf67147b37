# Runs the generator into WORK_DIR and fails unless it writes exactly the checked-in files
# of EXPECTED_DIR: the icon and the resources byte for byte, the PNGs pixel for pixel (their
# bytes depend on the machine's zlib), through SAME_PIXELS.
#   cmake -D GENERATOR=... -D SAME_PIXELS=... -D ART=... -D PALETTE=... -D EXPECTED_DIR=...
#         -D WORK_DIR=... -P compare_generated.cmake

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${GENERATOR} ${ART} ${PALETTE} ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${status}")
endif()

file(GLOB_RECURSE expected RELATIVE ${EXPECTED_DIR} ${EXPECTED_DIR}/*)
file(GLOB_RECURSE written RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
list(SORT expected)
list(SORT written)
if(NOT expected STREQUAL written)
    message(FATAL_ERROR "the generator writes\n  ${written}\nbut ${EXPECTED_DIR} holds\n  ${expected}")
endif()

set(stale "")
foreach(name IN LISTS expected)
    if(name MATCHES "\\.png$")
        execute_process(COMMAND ${SAME_PIXELS} ${EXPECTED_DIR}/${name} ${WORK_DIR}/${name}
            RESULT_VARIABLE differs)
    else()
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED_DIR}/${name}
            ${WORK_DIR}/${name} RESULT_VARIABLE differs)
    endif()
    if(NOT differs EQUAL 0)
        list(APPEND stale ${name})
    endif()
endforeach()
if(stale)
    message(FATAL_ERROR "out of date, rebuild them with the target icon_regenerate: ${stale}")
endif()
list(LENGTH expected count)
message(STATUS "${count} generated files match")
