# Installation and the Debian package.
#
# bin/vrillox is the launcher: it starts the game in the game's data directory,
# so the game itself lives beside it in libexec, off the PATH. The Debian
# package puts the launcher in /usr/games, where Debian keeps its games.
include(GNUInstallDirs)
find_program(GZIP_PROGRAM gzip REQUIRED)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

set(VRILLOX_APP_ID io.github.vrillox.Vrillox)
set(VRILLOX_RELEASE_DATE 2026-12-18)

install(TARGETS vrillox RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vrillox)
install(FILES ${VRILLOX_ASSET_DIR}/icon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
  RENAME ${VRILLOX_APP_ID}.png)

configure_file(packaging/vrillox.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${VRILLOX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VRILLOX_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the package's changelog, compressed as Debian wants them:
# at the highest level and without a name or time stamp, so the bytes depend
# on the text alone.
configure_file(packaging/vrillox.6.in ${CMAKE_BINARY_DIR}/packaging/vrillox.6 @ONLY)
configure_file(packaging/vrillox-meet.8.in ${CMAKE_BINARY_DIR}/packaging/vrillox-meet.8 @ONLY)
configure_file(packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog COPYONLY)
set(VRILLOX_COMPRESSED_DOCS)
foreach(doc IN ITEMS vrillox.6 vrillox-meet.8 changelog)
  set(text ${CMAKE_BINARY_DIR}/packaging/${doc})
  add_custom_command(OUTPUT ${text}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${text}
    DEPENDS ${text}
    VERBATIM)
  list(APPEND VRILLOX_COMPRESSED_DOCS ${text}.gz)
endforeach()
add_custom_target(vrillox-docs ALL DEPENDS ${VRILLOX_COMPRESSED_DOCS})
install(FILES ${CMAKE_BINARY_DIR}/packaging/vrillox.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/vrillox-meet.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# scripts/play.sh starts the built game through the launcher too, so that a
# game played from a clone keeps its files where the installed one does.
string(REPLACE "'" "'\\''" VRILLOX_BINARY "${CMAKE_BINARY_DIR}/vrillox")
configure_file(packaging/vrillox-launcher.sh.in ${CMAKE_BINARY_DIR}/vrillox-launcher @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The launcher and the desktop entry hold absolute paths, so they are made at
# install time, when the prefix is known (--prefix, or /usr in the package).
# @BINDIR@ is where the launcher goes.
set(VRILLOX_INSTALL_TIME_CODE [=[
  set(packaging_source "@CMAKE_SOURCE_DIR@/packaging")
  set(BINDIR "@BINDIR@")
  set(LIBEXECDIR "@CMAKE_INSTALL_LIBEXECDIR@")
  set(DATADIR "@CMAKE_INSTALL_DATADIR@")
  foreach(dir IN ITEMS BINDIR LIBEXECDIR DATADIR)
    if(NOT IS_ABSOLUTE "${${dir}}")
      set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
    endif()
  endforeach()
  # A scratch directory of its own for each destination: installs from one
  # build tree may run at once (the tests install and package side by side).
  string(MD5 destination "$ENV{DESTDIR}${BINDIR}")
  set(packaging_work "@CMAKE_BINARY_DIR@/packaging/install/${destination}")
  set(VRILLOX_APP_ID "@VRILLOX_APP_ID@")
  set(VRILLOX_LAUNCHER "${BINDIR}/vrillox")
  set(VRILLOX_BINARY "${LIBEXECDIR}/vrillox/vrillox")
  # Both paths go into a quoted shell word and a quoted desktop entry argument.
  if("${VRILLOX_LAUNCHER}${VRILLOX_BINARY}" MATCHES "[\"'`$\\%]")
    message(FATAL_ERROR "The install prefix may not contain quotes, backslashes, $ or %: ${CMAKE_INSTALL_PREFIX}")
  endif()
  configure_file("${packaging_source}/vrillox-launcher.sh.in" "${packaging_work}/vrillox" @ONLY)
  configure_file("${packaging_source}/vrillox.desktop.in" "${packaging_work}/${VRILLOX_APP_ID}.desktop" @ONLY)
  file(INSTALL DESTINATION "${BINDIR}" TYPE PROGRAM FILES "${packaging_work}/vrillox")
  file(INSTALL DESTINATION "${DATADIR}/applications" TYPE FILE FILES "${packaging_work}/${VRILLOX_APP_ID}.desktop")
  file(REMOVE_RECURSE "${packaging_work}")
]=])
# A plain install has the launcher in bin; only the package asks for the
# component that puts it in games instead.
set(BINDIR ${CMAKE_INSTALL_BINDIR})
string(CONFIGURE "${VRILLOX_INSTALL_TIME_CODE}" code @ONLY)
install(CODE "${code}" COMPONENT launcher)
set(BINDIR games)
string(CONFIGURE "${VRILLOX_INSTALL_TIME_CODE}" code @ONLY)
install(CODE "${code}" COMPONENT debian_launcher EXCLUDE_FROM_ALL)

# The meeting server, and its systemd unit, which names the server by its
# absolute path: made at install time too. A plain install puts the unit in
# the prefix's lib/systemd/system; the package in /lib/systemd/system, where
# systemd on Debian 12 looks for the units of packages.
install(TARGETS vrillox-meet RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
set(VRILLOX_UNIT_INSTALL_CODE [=[
  set(SBINDIR "@CMAKE_INSTALL_SBINDIR@")
  if(NOT IS_ABSOLUTE "${SBINDIR}")
    set(SBINDIR "${CMAKE_INSTALL_PREFIX}/${SBINDIR}")
  endif()
  set(UNITDIR "@UNITDIR@")
  if(NOT IS_ABSOLUTE "${UNITDIR}")
    set(UNITDIR "${CMAKE_INSTALL_PREFIX}/${UNITDIR}")
  endif()
  string(MD5 destination "$ENV{DESTDIR}${UNITDIR}")
  set(unit_work "@CMAKE_BINARY_DIR@/packaging/install/unit-${destination}")
  configure_file("@CMAKE_SOURCE_DIR@/packaging/vrillox-meet.service.in" "${unit_work}/vrillox-meet.service" @ONLY)
  file(INSTALL DESTINATION "${UNITDIR}" TYPE FILE FILES "${unit_work}/vrillox-meet.service")
  file(REMOVE_RECURSE "${unit_work}")
]=])
set(UNITDIR lib/systemd/system)
string(CONFIGURE "${VRILLOX_UNIT_INSTALL_CODE}" code @ONLY)
install(CODE "${code}" COMPONENT service)
set(UNITDIR /lib/systemd/system)
string(CONFIGURE "${VRILLOX_UNIT_INSTALL_CODE}" code @ONLY)
install(CODE "${code}" COMPONENT debian_service EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL game debian_launcher debian_service)
set(CPACK_PACKAGE_NAME vrillox)
set(CPACK_PACKAGE_VENDOR "Vrillox developers")
set(CPACK_PACKAGE_CONTACT "Vrillox developers <vrillox@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D action game for one or two players")
set(CPACK_PACKAGE_DESCRIPTION
  "Each player steers a round ship through a scrolling world infested by the
Vrillox, creatures whose growth creeps outward from their cells. Every round
has three stages: a planet surface to defend from falling invaders, a maze
tunnel to fly through, and open space to clear of the last colonies. Two
players share one view or a split screen. Hiscores of the ten best fighters
and teams are kept in the player's data directory.
.
The package also holds vrillox-meet, the server where players who cannot
reach each other meet by a code, relay when no direct link forms, and are
watched; its systemd unit runs it without privileges.")
# Inside the package the prefix is /usr and the staging directory comes
# through DESTDIR, so the paths written at install time are the final ones.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries come from dpkg-shlibdeps with their versions; the page text
# face is looked up through fontconfig at run time, which no tool can see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-play)
include(CPack)
