# cpack (in the build folder): two Debian packages, pockettrio (the game) and pockettrio-server
# (the backend as a system service). Build them from a folder configured with
# -DCMAKE_INSTALL_PREFIX=/usr, as scripts/package does.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pockettrio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Pocket Trio team <team@pockettrio.example>")
set(CPACK_PACKAGE_VENDOR "The Pocket Trio team")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.com/pockettrio")
# Library dependencies are read off the programs; what they open at run time is named below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(pt_deb_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME pockettrio)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The fonts are read from /usr/share/fonts; Mesa's drivers are what the GL and EGL loaders open.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1-mesa-dri, libegl-mesa0, libglx-mesa0")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "pockettrio-server (= ${pt_deb_version})")
# CPack indents the lines after the first and turns the empty one into " .".
set(CPACK_DEBIAN_GAME_DESCRIPTION "three short arcade mini-games behind one menu
Pocket Trio bundles a two-lane runner, a tower-stacking jumper and a runner
on a track that twists under your taps. Games pay out coins, coins buy eggs
that hatch on real-time timers into collectible characters, and weekly and
all-time leaderboards rank the best scores.

Started from the desktop menu, the game runs its own local server for the
player (from the pockettrio-server package) unless one is configured.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pockettrio-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "backend server for the Pocket Trio game
The game's cloud backend: sign-in, the player database with its access rules,
remote configuration, leaderboards, push messages and analytics, stored in
one SQLite file, and pockettrio-admin, the operator's command line.

Installs a systemd service (not started until enabled) running as its own
user, with its database in /var/lib/pockettrio and its settings and an
operator key generated at install time in /etc/pockettrio.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/server/postinst ${PROJECT_SOURCE_DIR}/packaging/server/prerm
    ${PROJECT_SOURCE_DIR}/packaging/server/postrm ${CMAKE_BINARY_DIR}/packaging/conffiles)

include(CPack)
