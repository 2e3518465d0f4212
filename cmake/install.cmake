# What `cmake --install` puts under the prefix (or DESTDIR + prefix), the freedesktop way:
#   bin/                      the programs
#   share/tastoria/           the shipped resources (the programs find them from bin/../share)
#   share/applications/       the desktop entry, which opens .vkb score files
#   share/mime/packages/      the score file type
#   share/icons/hicolor/      the program's icon and the score type's icon
#   share/man/man1/           the command-line programs' manuals, made from their --help
include(GNUInstallDirs)

set(TASTORIA_PROGRAMS tastoria tastoria-cli tastoria-update tastoria-server)
foreach(program ${TASTORIA_PROGRAMS})
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tastoria
    PATTERN CMakeLists.txt EXCLUDE)
# The keys that sign this build's updates, when it was given any (see resources/CMakeLists.txt).
if(TASTORIA_RELEASE_KEY_FILES)
    install(FILES ${TASTORIA_RELEASE_KEY_FILES}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tastoria/release-keys)
endif()

# The desktop entry names the installed program by its full path, as the program's own check of
# the file type's registration expects; the prefix is the one given at install time.
install(CODE "
    set(bin_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(READ \"${PROJECT_SOURCE_DIR}/packaging/tastoria.desktop.in\" entry)
    string(REPLACE \"@TASTORIA_BIN_DIR@\" \"\${bin_dir}\" entry \"\${entry}\")
    set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    file(MAKE_DIRECTORY \"\${target}\")
    file(WRITE \"\${target}/tastoria.desktop\" \"\${entry}\")
    message(STATUS \"Installing: \${target}/tastoria.desktop\")
")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tastoria-vkb.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tastoria.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tastoria.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/mimetypes
    RENAME application-x-vkb.png)

# Manual pages of the command-line programs, written from their own --help at build time.
set(man_pages "")
set(man_summary_tastoria-cli "play, render and convert Tastoria scores without a window")
set(man_summary_tastoria-server "a self-hostable Tastoria score, update and online-counter server")
foreach(program tastoria-cli tastoria-server)
    if(TARGET ${program})
        set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
        add_custom_command(OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
            COMMAND ${PROJECT_SOURCE_DIR}/packaging/make-man.sh $<TARGET_FILE:${program}>
                ${program} "${man_summary_${program}}" ${PROJECT_VERSION} ${page}
            DEPENDS ${program} ${PROJECT_SOURCE_DIR}/packaging/make-man.sh
            COMMENT "Writing the manual of ${program}")
        list(APPEND man_pages ${page})
    endif()
endforeach()
if(man_pages)
    add_custom_target(tastoria_man_pages ALL DEPENDS ${man_pages})
    install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# A Debian package of the install above (scripts/make-package.sh). Library dependencies come
# from dpkg-shlibdeps; the packages the programs load at run time without linking them are named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tastoria)
set(CPACK_PACKAGE_VENDOR "Tastoria")
set(CPACK_PACKAGE_CONTACT "Tastoria developers <tastoria@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Play the piano on the computer keyboard")
set(CPACK_PACKAGE_DESCRIPTION
    "Tastoria turns the computer keyboard into a piano: 60 keys play MIDI notes on a built-in\n"
    "software synth or an outside MIDI device. It plays key-name text scores and keeps them in\n"
    "score files, with a command-line program and a self-hostable score server.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "timgm6mb-soundfont | musescore-general-soundfont | fluid-soundfont-gm, qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
