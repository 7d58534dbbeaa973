# `cmake --install` (`make install`) makes a self-contained program folder outside the build tree, so that
# rebuilding or cleaning the build never touches the family's ledger:
#   <prefix>/lib/vantora/   the program, skin/, config.ini and the ledger vantora.dll (and the program's backup/)
#   <prefix>/bin/vantora    a launcher
#   <prefix>/share/         desktop entry, icons, AppStream metadata
# The ledger and config.ini are placed only when absent and never replaced; cmake/Uninstall.cmake
# (`make uninstall`) removes everything else.

# Per user, as the program writes its ledger beside itself.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Where cmake --install puts the program" FORCE)
endif()

set(VANTORA_APP_ID org.example.pavoline.vantora)
set(VANTORA_ICON_SIZES 48 64 128 256)

install(TARGETS vantora RUNTIME DESTINATION lib/vantora)
install(FILES ${VANTORA_SKIN_DIR}/Topaz.asz DESTINATION lib/vantora/skin)
install(DIRECTORY ${VANTORA_SKIN_DIR}/Walnut DESTINATION lib/vantora/skin)
foreach(size ${VANTORA_ICON_SIZES})
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vantora-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME vantora.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vantora.svg DESTINATION share/icons/hicolor/scalable/apps)

# The rest depends on the prefix, which `cmake --install --prefix` may change after configuring, or must
# not be replaced: cmake/InstallTime.cmake does it while installing.
install(CODE "
    set(VANTORA_SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
    set(VANTORA_GENERATED_DIR [[${PROJECT_BINARY_DIR}/install]])
    set(VANTORA_SEED_DB [[${VANTORA_SEED_DB}]])
    set(VANTORA_APP_ID [[${VANTORA_APP_ID}]])
    set(VANTORA_VERSION [[${PROJECT_VERSION}]])
    include([[${CMAKE_CURRENT_LIST_DIR}/InstallTime.cmake]])")

# The icon's PNG sizes are made from resources/icons/vantora.svg on request, not in every build:
# cmake --build build --target icons
find_program(VANTORA_RSVG_CONVERT rsvg-convert)
set(icon_commands)
foreach(size ${VANTORA_ICON_SIZES})
    list(APPEND icon_commands COMMAND ${VANTORA_RSVG_CONVERT} -w ${size} -h ${size}
         -o ${PROJECT_SOURCE_DIR}/resources/icons/vantora-${size}.png ${PROJECT_SOURCE_DIR}/resources/icons/vantora.svg)
endforeach()
add_custom_target(icons ${icon_commands}
    COMMENT "Rendering resources/icons/vantora.svg into the PNG sizes in resources/icons"
    VERBATIM)
