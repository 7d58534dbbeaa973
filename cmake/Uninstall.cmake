# `make uninstall`: cmake -DPREFIX=<prefix> -P cmake/Uninstall.cmake
# Removes what the last install into that prefix recorded in lib/vantora/installed-files.txt. The ledger,
# config.ini and backup/ are the family's, not the program's: they stay, whatever that list says.

if(NOT PREFIX)
    message(FATAL_ERROR "usage: cmake -DPREFIX=<prefix> -P cmake/Uninstall.cmake")
endif()
get_filename_component(prefix "${PREFIX}" ABSOLUTE)
set(program_dir "${prefix}/lib/vantora")
set(list_file "${program_dir}/installed-files.txt")

if(NOT EXISTS "${list_file}")
    message(STATUS "Nothing installed in ${prefix}")
    return()
endif()

file(STRINGS "${list_file}" installed)
foreach(relative IN LISTS installed)
    if(relative STREQUAL "" OR IS_ABSOLUTE "${relative}" OR relative MATCHES "(^|/)\\.\\.(/|$)"
       OR relative MATCHES "^lib/vantora/(vantora\\.dll|config\\.ini|backup(/.*)?)$")
        continue()
    endif()
    set(file "${prefix}/${relative}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing: ${file}")
        file(REMOVE "${file}")
    endif()
    # Folders of the program's own that are now empty go too (skin/Walnut, skin); rmdir leaves any other.
    get_filename_component(dir "${file}" DIRECTORY)
    string(FIND "${dir}/" "${program_dir}/" at)
    while(at EQUAL 0 AND NOT dir STREQUAL program_dir)
        execute_process(COMMAND rmdir "${dir}" RESULT_VARIABLE kept ERROR_QUIET)
        if(kept)
            break()
        endif()
        get_filename_component(dir "${dir}" DIRECTORY)
        string(FIND "${dir}/" "${program_dir}/" at)
    endwhile()
endforeach()
file(REMOVE "${list_file}")

message(STATUS "Your ledger, config.ini and backups stay in ${program_dir}")
