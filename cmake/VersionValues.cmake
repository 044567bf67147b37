# The values that the version block, the PE header and the installer package
# show, from one version number. FileVersion and ProductVersion are written as
# major.minor with two digits of minor ("1.00").
function(memory_types_version_values version)
    if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
        message(FATAL_ERROR "version '${version}' is not major.minor.patch")
    endif()
    set(minorText ${CMAKE_MATCH_2})
    if(CMAKE_MATCH_2 LESS 10)
        set(minorText "0${CMAKE_MATCH_2}")
    endif()
    set(MEMORY_TYPES_VERSION ${version} PARENT_SCOPE)
    set(MEMORY_TYPES_VERSION_MAJOR ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(MEMORY_TYPES_VERSION_MINOR ${CMAKE_MATCH_2} PARENT_SCOPE)
    set(MEMORY_TYPES_VERSION_PATCH ${CMAKE_MATCH_3} PARENT_SCOPE)
    set(MEMORY_TYPES_VERSION_TEXT "${CMAKE_MATCH_1}.${minorText}" PARENT_SCOPE)
endfunction()
