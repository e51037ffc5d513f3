# cmake --install: the game (component "game") and the backend (component "server") in the usual
# places under the prefix. Configure with -DCMAKE_INSTALL_PREFIX=/usr for a system install or the
# Debian packages (debian/, which splits this install into them): the configuration then goes to
# /etc/pockettrio and the service to /lib/systemd/system, the rest under /usr.
include(GNUInstallDirs)

# Games go to <prefix>/games (Debian's rule); the game reads <prefix>/games/../share/pockettrio.
set(PT_GAMES_DIR games)
set(PT_GAMES_FULL_DIR ${CMAKE_INSTALL_PREFIX}/${PT_GAMES_DIR})
set(PT_DATA_DIR ${CMAKE_INSTALL_DATADIR}/pockettrio)
# /etc/pockettrio for a /usr install (and the packages); else <prefix>/etc/pockettrio, so that an
# install into a home folder writes nothing outside it.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(PT_CONFIG_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/pockettrio)
  # Debian 12 keeps packaged units in /lib, where its systemd helpers look for them.
  set(PT_UNIT_DIR /lib/systemd/system)
else()
  set(PT_CONFIG_DIR ${CMAKE_INSTALL_SYSCONFDIR}/pockettrio)
  set(PT_UNIT_DIR lib/systemd/system)
endif()
set(pt_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(pt_out ${CMAKE_BINARY_DIR}/packaging)

# Pages and files that carry the version, then the compressed pages.
foreach(page pockettrio.6 pockettrio-save.1 pockettrio-economy.6 pockettrio-server.8 pockettrio-admin.8)
  configure_file(${pt_pkg}/man/${page} ${pt_out}/man/${page} @ONLY)
endforeach()
configure_file(${pt_pkg}/game/com.pockettrio.game.desktop ${pt_out}/com.pockettrio.game.desktop @ONLY)
configure_file(${pt_pkg}/game/com.pockettrio.game.metainfo.xml ${pt_out}/com.pockettrio.game.metainfo.xml @ONLY)
set(PT_CONFIG_FULL_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/pockettrio)
configure_file(${pt_pkg}/server/pockettrio-server.service ${pt_out}/pockettrio-server.service @ONLY)
set(pt_gz)
foreach(file man/pockettrio.6 man/pockettrio-save.1 man/pockettrio-economy.6 man/pockettrio-server.8 man/pockettrio-admin.8)
  add_custom_command(OUTPUT ${pt_out}/${file}.gz
    COMMAND gzip -9nkf ${pt_out}/${file}
    DEPENDS ${pt_out}/${file} VERBATIM)
  list(APPEND pt_gz ${pt_out}/${file}.gz)
endforeach()
add_custom_target(pt_install_docs ALL DEPENDS ${pt_gz})

# The game.
install(TARGETS pockettrio pockettrio-save pockettrio-economy RUNTIME DESTINATION ${PT_GAMES_DIR} COMPONENT game)
install(PROGRAMS ${pt_pkg}/game/pockettrio-play DESTINATION ${PT_GAMES_DIR} COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${PT_DATA_DIR} COMPONENT game)
# Audio made at build time joins the assets, so an installed game has one folder.
install(DIRECTORY ${CMAKE_BINARY_DIR}/generated-assets/ DESTINATION ${PT_DATA_DIR} COMPONENT game OPTIONAL
        PATTERN "*.stamp" EXCLUDE)
install(FILES ${pt_out}/com.pockettrio.game.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${pt_out}/com.pockettrio.game.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
file(GLOB pt_icon_sizes RELATIVE ${pt_pkg}/icons ${pt_pkg}/icons/*x*)
foreach(size ${pt_icon_sizes})
  install(FILES ${pt_pkg}/icons/${size}/pockettrio.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps COMPONENT game)
endforeach()
file(CREATE_LINK pockettrio.6.gz ${pt_out}/man/pockettrio-play.6.gz SYMBOLIC)
install(FILES ${pt_out}/man/pockettrio.6.gz ${pt_out}/man/pockettrio-play.6.gz ${pt_out}/man/pockettrio-economy.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${pt_out}/man/pockettrio-save.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT game)


# The backend and its operator tool, with the system service.
install(TARGETS pockettrio-server pockettrio-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${pt_out}/pockettrio-server.service DESTINATION ${PT_UNIT_DIR} COMPONENT server)
# The operator console the server serves under /console (its default --console-dir).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/server/console/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pockettrio-server/console
        COMPONENT server)
install(FILES ${pt_pkg}/server/server.conf DESTINATION ${PT_CONFIG_DIR} COMPONENT server)
install(FILES ${pt_out}/man/pockettrio-server.8.gz ${pt_out}/man/pockettrio-admin.8.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)

