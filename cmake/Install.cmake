# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it:
#   bin/carworks                         the game
#   share/carworks/assets/               the shipped assets (found from bin/ at run time)
#   share/carworks/tools/sim_report.py   the balance report's plots (carworks sim --report)
#   share/applications/carworks.desktop  the launcher entry
#   share/icons/hicolor/NxN/apps/        the icon, 16 to 512 pixels
#   share/metainfo/carworks.metainfo.xml the software centres' description
#   share/man/man6/carworks.6.gz         the manual page, made from carworks --help
#   share/doc/carworks/                  copyright and changelog
include(GNUInstallDirs)

set(CW_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
install(TARGETS carworks RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION "${CMAKE_INSTALL_DATADIR}/carworks/assets")
install(FILES "${CMAKE_SOURCE_DIR}/tools/sim_report.py" DESTINATION "${CMAKE_INSTALL_DATADIR}/carworks/tools")
install(FILES "${CW_PACKAGING_DIR}/carworks.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CW_PACKAGING_DIR}/carworks.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# The shipped icon (assets/icons, drawn by tools/make_icons.py like the web page's), at the desktop's sizes.
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES "${CMAKE_SOURCE_DIR}/assets/icons/icon-${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME carworks.png)
endforeach()

# The manual page and the changelog are compressed as Debian wants them: gzip -9n, no time stamp,
# so the package is the same from one build to the next.
find_program(CW_HELP2MAN help2man)
find_program(CW_GZIP gzip REQUIRED)
set(CW_MAN "${CMAKE_BINARY_DIR}/packaging/carworks.6.gz")
if(CW_HELP2MAN)
  add_custom_command(OUTPUT "${CW_MAN}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/packaging"
    COMMAND "${CW_HELP2MAN}" --no-info --section=6 --name "an idle car factory" --source "Carworks ${PROJECT_VERSION}"
            --include "${CW_PACKAGING_DIR}/carworks.h2m" --output "${CMAKE_BINARY_DIR}/packaging/carworks.6" "$<TARGET_FILE:carworks>"
    COMMAND "${CW_GZIP}" -9nf "${CMAKE_BINARY_DIR}/packaging/carworks.6"
    DEPENDS carworks "${CW_PACKAGING_DIR}/carworks.h2m"
    COMMENT "Writing the manual page from carworks --help")
  add_custom_target(carworks_man ALL DEPENDS "${CW_MAN}")
  install(FILES "${CW_MAN}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
endif()
set(CW_CHANGELOG "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(OUTPUT "${CW_CHANGELOG}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/packaging"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CW_PACKAGING_DIR}/changelog" "${CMAKE_BINARY_DIR}/packaging/changelog"
  COMMAND "${CW_GZIP}" -9nf "${CMAKE_BINARY_DIR}/packaging/changelog"
  DEPENDS "${CW_PACKAGING_DIR}/changelog")
add_custom_target(carworks_changelog ALL DEPENDS "${CW_CHANGELOG}")
install(FILES "${CW_CHANGELOG}" "${CW_PACKAGING_DIR}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# cpack -G DEB in a build tree: carworks_<version>_amd64.deb, its dependencies read from the
# libraries the executable links (dpkg-shlibdeps), plus the fonts it draws with; the executable
# moves to /usr/games as Debian wants for games (cmake/DebianLayout.cmake).
set(CPACK_PACKAGE_NAME carworks)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Carworks developers")
set(CPACK_PACKAGE_CONTACT "The Carworks developers <developers@carworks.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "idle car factory game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Workers walk a factory site, fetch glass and metal from two resource points,
 carry it through processing devices and deliver it to build sites. Start and
 upgrade facilities, build cars part by part in a lift, and watch the factory
 grow while you are away.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game speaks Chinese too (chosen from the locale), so a face covering it is a dependency;
# fontconfig finds whichever of these is installed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-wqy-microhei | fonts-noto-cjk | fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-matplotlib")

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian's directories are root-owned 0755 and its files 0644/0755, whatever the build's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/cmake/DebianLayout.cmake")
include(CPack)
