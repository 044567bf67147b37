# What the shipped Windows executable links that the test programs do not:
# the standard library's throws of its own (window/win32/LibraryErrors.cpp),
# and the run-time of the Win32 thread model.
#
# The program starts no thread of its own, so its C++ run-time (libstdc++,
# libgcc's unwinder) comes from the compiler's Win32 thread model: the POSIX
# model's brings the winpthread emulation with it, which the exception
# handling calls on every throw and which was a ninth of the executable. The
# test programs keep the POSIX model's run-time, as GoogleTest's std::mutex
# needs it. Both are the same GCC release; they differ only in the threading
# layer under the run-time, which nothing of ours uses.
string(REGEX REPLACE "-posix$" "-win32" MEMORY_TYPES_WIN32_THREADS_CXX "${CMAKE_CXX_COMPILER}")
execute_process(COMMAND ${MEMORY_TYPES_WIN32_THREADS_CXX} -print-file-name=libstdc++.a
    OUTPUT_VARIABLE win32ThreadsLibrary OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE win32ThreadsFound ERROR_QUIET)
if(win32ThreadsFound EQUAL 0 AND IS_ABSOLUTE "${win32ThreadsLibrary}"
        AND EXISTS "${win32ThreadsLibrary}")
    get_filename_component(MEMORY_TYPES_WIN32_THREADS_RUNTIME "${win32ThreadsLibrary}" DIRECTORY)
else()
    set(MEMORY_TYPES_WIN32_THREADS_RUNTIME "")
    message(WARNING "No C++ run-time of the Win32 thread model beside ${CMAKE_CXX_COMPILER} "
        "(g++-mingw-w64-i686-win32): the program links the POSIX model's, with winpthread")
endif()

function(memory_types_win32_program target)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/window/win32/LibraryErrors.cpp)
    target_link_libraries(${target} PRIVATE memory_types_warnings)
    if(MEMORY_TYPES_WIN32_THREADS_RUNTIME)
        # Searched before the compiler's own folder, so that its libstdc++,
        # libgcc and libgcc_eh are the ones linked.
        target_link_options(${target} PRIVATE "-L${MEMORY_TYPES_WIN32_THREADS_RUNTIME}")
    endif()
endfunction()
