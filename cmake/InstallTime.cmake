# Runs inside `cmake --install` (included by cmake/Install.cmake). Writes the files that name the prefix,
# places the ledger and config.ini when none is there, and records what was installed for cmake/Uninstall.cmake.

# A relative --prefix is taken from the current directory, as the install rules take it; the launcher and
# the desktop entry need it whole.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(root "$ENV{DESTDIR}${prefix}")
set(program_dir "${root}/lib/vantora")

# The launcher and the desktop entry name the final prefix, without a staging DESTDIR.
set(program "${prefix}/lib/vantora/vantora")
set(launcher "${prefix}/bin/vantora")

# For sh: in single quotes, where only a single quote itself needs care.
string(REPLACE "'" "'\\''" quoted "${program}")
set(VANTORA_PROGRAM_SH "'${quoted}'")

# For the desktop entry's Exec key: quoted when the path holds anything the key reserves; inside the quotes
# \ " ` $ take a backslash, and the file's own escaping then doubles each backslash. % is always doubled.
if(launcher MATCHES "^[A-Za-z0-9/._+-]+$")
    set(VANTORA_LAUNCHER_EXEC "${launcher}")
else()
    string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${launcher}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(VANTORA_LAUNCHER_EXEC "\"${quoted}\"")
endif()
string(REPLACE "%" "%%" VANTORA_LAUNCHER_EXEC "${VANTORA_LAUNCHER_EXEC}")

set(templates "${VANTORA_SOURCE_DIR}/resources/install")
configure_file("${templates}/vantora.in" "${VANTORA_GENERATED_DIR}/vantora" @ONLY)
configure_file("${templates}/vantora.desktop.in" "${VANTORA_GENERATED_DIR}/vantora.desktop" @ONLY)
configure_file("${templates}/metainfo.xml.in" "${VANTORA_GENERATED_DIR}/${VANTORA_APP_ID}.metainfo.xml" @ONLY)
file(INSTALL "${VANTORA_GENERATED_DIR}/vantora" DESTINATION "${root}/bin"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(INSTALL "${VANTORA_GENERATED_DIR}/vantora.desktop" DESTINATION "${root}/share/applications")
file(INSTALL "${VANTORA_GENERATED_DIR}/${VANTORA_APP_ID}.metainfo.xml" DESTINATION "${root}/share/metainfo")

# Copies src to dst unless dst exists. The copy is made under the given umask, so it never has wider
# permissions than that for a moment, and under a temporary name; a hard link (or mv -n where links are not
# possible) then gives it its name only if that name is still free, so a file that appeared meanwhile wins and
# nobody ever sees half a copy.
function(place_if_absent src dst umask)
    if(EXISTS "${dst}" OR IS_SYMLINK "${dst}")
        message(STATUS "Keeping: ${dst}")
        return()
    endif()
    execute_process(
        COMMAND sh -c [[umask "$3" && tmp="$2.new.$$" && cp "$1" "$tmp" &&
                        { ln "$tmp" "$2" 2>/dev/null || mv -n "$tmp" "$2"; }; rc=$?; rm -f "$tmp"; exit $rc]]
                sh "${src}" "${dst}" "${umask}"
        RESULT_VARIABLE rc)
    if(NOT EXISTS "${dst}")
        message(FATAL_ERROR "Could not place ${dst} (${rc})")
    endif()
    message(STATUS "Placing: ${dst}")
endfunction()

file(MAKE_DIRECTORY "${program_dir}")
# The ledger is private to its owner from its first byte.
place_if_absent("${VANTORA_SEED_DB}" "${program_dir}/vantora.dll" 077)
place_if_absent("${templates}/config.ini" "${program_dir}/config.ini" 022)

# What cmake/Uninstall.cmake removes, relative to the prefix. It lives beside the program rather than in the
# build tree, so uninstalling works after `make clean` too. The ledger and config.ini are never in it.
set(installed "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    file(RELATIVE_PATH relative "${root}" "${file}")
    string(APPEND installed "${relative}\n")
endforeach()
file(WRITE "${program_dir}/installed-files.txt" "${installed}")
