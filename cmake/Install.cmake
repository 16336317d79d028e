# What `cmake --install` puts where, in two components: `game` (the program and its
# content) and `server` (fernhollow-server, its unit and its starting configuration).
# scripts/package installs each into a package of its own and adds the icons, man pages
# and package metadata. The installed game finds its content relative to its own folder
# when configured with -DFERNHOLLOW_CONTENT_DIR=../share/fernhollow (see app/).
include(GNUInstallDirs)

# Debian keeps games in /usr/games (scripts/package sets "games").
set(FERNHOLLOW_GAME_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING "Folder of the game's program, under the prefix")
install(TARGETS fernhollow RUNTIME DESTINATION "${FERNHOLLOW_GAME_BINDIR}" COMPONENT game)
install(DIRECTORY data/ DESTINATION "${CMAKE_INSTALL_DATADIR}/fernhollow" COMPONENT game
  PATTERN "*.md" EXCLUDE)
install(FILES packaging/example.fernhollow.Fernhollow.desktop
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT game)

install(TARGETS fernhollow-server RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT server)
install(FILES server/config/starting-config.json
  DESTINATION "${CMAKE_INSTALL_FULL_SYSCONFDIR}/fernhollow-server" COMPONENT server)
# The unit goes where the distribution's systemd looks for packaged units.
set(FERNHOLLOW_SYSTEMD_UNIT_DIR "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" CACHE PATH
  "Folder of packaged systemd units (Debian 12: /lib/systemd/system)")
install(FILES packaging/fernhollow-server.service
  DESTINATION "${FERNHOLLOW_SYSTEMD_UNIT_DIR}" COMPONENT server)
