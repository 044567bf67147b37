# Run by CPack after it has written the Debian package: the package's three
# members (debian-binary, control.tar.gz, data.tar.gz) carry the modes of the
# temporary files they came from, which follow the builder's umask. dpkg
# ignores them, but the same sources must give the same bytes, so each one is
# set to 100644, the mode they have under the usual umask 022.
set(mode "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE "${package}" size)
    file(READ "${package}" magic LIMIT 8)
    if(NOT magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "${package} is not an ar archive")
    endif()
    set(mode_file "${package}.mode")
    file(WRITE "${mode_file}" "${mode}")
    # Each member: a 60-byte header (name 16, time 12, owner 6, group 6,
    # mode 8, size 10, end 2), then its data, padded to an even length.
    set(offset 8)
    while(offset LESS size)
        file(READ "${package}" header OFFSET ${offset} LIMIT 60)
        string(SUBSTRING "${header}" 40 8 member_mode)
        string(SUBSTRING "${header}" 48 10 member_size)
        string(STRIP "${member_size}" member_size)
        if(NOT member_size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${package}: no member header at ${offset}")
        endif()
        if(NOT member_mode STREQUAL mode)
            math(EXPR mode_offset "${offset} + 40")
            execute_process(
                COMMAND dd "of=${package}" bs=1 "seek=${mode_offset}" conv=notrunc status=none
                INPUT_FILE "${mode_file}"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()
        math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
    file(REMOVE "${mode_file}")
endforeach()
