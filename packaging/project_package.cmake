# The project's own Debian package, for operators: ostra-pack, ostra-devserver and the stripped
# launcher image they compose from, with the list of the launcher's run-time packages that
# ostra-pack puts into the players' packages.
#   cmake --build --preset release --target package   ->   build/release/ostra_<version>_amd64.deb
install(TARGETS ostra-pack ostra-devserver RUNTIME DESTINATION bin)
if(TARGET ostra-launcher-image)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/image/ostra-launcher DESTINATION lib/ostra)
  install(FILES ${CMAKE_BINARY_DIR}/share/ostra/launcher-depends DESTINATION share/ostra)
endif()

# Whoever builds the package maintains it: DEBFULLNAME and DEBEMAIL as Debian's tools take them,
# else the building user at this machine.
set(maintainer_name "$ENV{DEBFULLNAME}")
set(maintainer_mail "$ENV{DEBEMAIL}")
if(maintainer_name STREQUAL "")
  set(maintainer_name "Ostra launcher builder")
endif()
if(maintainer_mail STREQUAL "")
  cmake_host_system_information(RESULT host QUERY FQDN)
  execute_process(COMMAND id -un OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(maintainer_mail "${user}@${host}")
endif()
set(OSTRA_PACKAGE_MAINTAINER "${maintainer_name} <${maintainer_mail}>" CACHE STRING
  "Maintainer field of the project's Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTRA_PACKAGE_MAINTAINER}")
# dpkg-shlibdeps over every program of the package, libc6 among them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Previewing a skin with its web page starts the web engine's helper program; the devserver can
# serve files through nginx.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6webenginecore6-bin, nginx-light | nginx")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game launcher tools for operators: compose, sign, package")
# The summary above is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "ostra-pack composes a game launcher for players from the program image
(/usr/lib/ostra/ostra-launcher), a configuration and a skin; signs updates;
and makes the Debian package players install (ostra-pack package --deb).
ostra-devserver runs reference list, account, game and file services for
trying a launcher out.")
include(CPack)
