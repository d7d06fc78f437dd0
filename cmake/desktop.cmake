# What `cmake --install` puts where a Linux desktop finds it: the program, its
# desktop entry (which also registers the velbrin:// URL scheme), the autostart
# entry that brings the tray item back after login, the theme icons and the
# AppStream metainfo. Nothing else of the tree (simulators, tools, tests) is
# installed.

include(GNUInstallDirs)

# The desktop and AppStream identifier: the reversed domain of the web origin
# plus the product. A deployment with its own origin sets its own identifier.
set(VELBRIN_APP_ID "example.velbrin.Velbrin" CACHE STRING
    "Reverse-DNS identifier of the desktop entry, the icon and the AppStream component")
# The date of the release named by the project version (AppStream lists it).
set(VELBRIN_RELEASE_DATE "2026-12-13")

set(_desktop_dir ${CMAKE_CURRENT_BINARY_DIR}/desktop)
configure_file(${PROJECT_SOURCE_DIR}/resources/velbrin.desktop.in
               ${_desktop_dir}/applications/${VELBRIN_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/velbrin-autostart.desktop.in
               ${_desktop_dir}/autostart/${VELBRIN_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/velbrin.metainfo.xml.in
               ${_desktop_dir}/metainfo/${VELBRIN_APP_ID}.metainfo.xml @ONLY)

# Theme icons drawn from our own symbol artwork at build time.
set(VELBRIN_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(_symbol ${PROJECT_SOURCE_DIR}/resources/symbol.svg)
set(_icons)
foreach(size ${VELBRIN_ICON_SIZES})
  set(_png ${_desktop_dir}/icons/hicolor/${size}x${size}/apps/${VELBRIN_APP_ID}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_desktop_dir}/icons/hicolor/${size}x${size}/apps
    # In a sanitizer build a leak report at exit would fail the build; what
    # the libraries keep until exit is no fault of this one-shot tool.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 LSAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:icon-png> ${_symbol} ${size} ${_png}
    DEPENDS icon-png ${_symbol}
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND _icons ${_png})
endforeach()
add_custom_target(velbrin_icons ALL DEPENDS ${_icons})

install(TARGETS velbrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_desktop_dir}/applications/${VELBRIN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_desktop_dir}/metainfo/${VELBRIN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_symbol} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VELBRIN_APP_ID}.svg)
install(DIRECTORY ${_desktop_dir}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The autostart entry goes to the system's XDG autostart folder. Under the
# prefix /usr (the package) that is /etc/xdg/autostart, as GNUInstallDirs puts
# /usr's configuration in /etc; under any other prefix it stays inside the
# prefix. The choice is made when installing, since the package is installed
# with the prefix /usr whatever the build was configured with.
set(_autostart ${_desktop_dir}/autostart/${VELBRIN_APP_ID}.desktop)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(_velbrin_autostart_dir \"/etc/xdg/autostart\")
  else()
    set(_velbrin_autostart_dir \"\${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart\")
  endif()
  file(INSTALL DESTINATION \"\${_velbrin_autostart_dir}\" TYPE FILE FILES \"${_autostart}\")
")

# Installed straight into a prefix (no DESTDIR staging), the desktop learns of
# the velbrin:// handler at once, as the package's trigger does for /usr.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(_velbrin_update_db update-desktop-database)
    if(_velbrin_update_db)
      execute_process(COMMAND \"\${_velbrin_update_db}\" -q \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    endif()
  endif()
")
