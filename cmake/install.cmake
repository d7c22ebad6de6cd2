# Installing. The programs find setting.txt, language.txt and img/ beside their executables, so
# they and their data go into one program folder; bin/ gets relative links to the executables
# (the programs resolve the link to find their folder), and the desktop entry and the icons go
# where desktops look for them. Tests and benchmarks are not installed.
include(GNUInstallDirs)

set(KELVANE_INSTALL_DIR "lib/kelvane" CACHE STRING
    "Program folder below the installation prefix: executables, their data and the demo skins")

# Folders get the usual permissions whatever the umask of whoever installs or packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

foreach(program kelvane kelvane-render)
    if(NOT TARGET ${program})
        continue()
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${KELVANE_INSTALL_DIR})
    # The link is relative, so that a staged tree (DESTDIR, a package) works once moved.
    file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${KELVANE_INSTALL_DIR}/${program})
    set(link ${CMAKE_BINARY_DIR}/launchers/${program})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launchers)
    file(CREATE_LINK ${link_target} ${link} SYMBOLIC)
    install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/program/ DESTINATION ${KELVANE_INSTALL_DIR})
# Marks the program folder as installed: settings then go to each user's configuration folder,
# also for root, who could write beside the program.
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/user-settings DESTINATION ${KELVANE_INSTALL_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/skins/demo ${PROJECT_SOURCE_DIR}/skins/demo-faulty
        DESTINATION ${KELVANE_INSTALL_DIR}/skins)

if(TARGET kelvane)
    install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/kelvane.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/data/program/kelvane.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
    install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/kelvane-128.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME kelvane.png)
endif()
