# `cpack -G DEB` (run in the build folder) makes velbrin_VERSION_ARCH.deb from
# what cmake/desktop.cmake installs, under the prefix /usr.

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "velbrin")
set(CPACK_PACKAGE_VENDOR "Velbrin Ltd")
set(CPACK_PACKAGE_CONTACT "Velbrin Ltd")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tray companion for a Mac rented out on the Velbrin platform")
set(CPACK_PACKAGE_DESCRIPTION
    "Before a rental the owner binds the Mac to an account and adds it as a host; during a rental the tenant's panel shows the lease, the account verification, violations, the environment's health, tools and resource use.")
# The package is staged with DESTDIR under the prefix /usr, so the autostart
# entry's absolute folder (/etc/xdg/autostart) lands inside it too.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELBRIN_WEB_ORIGIN}")
# The shared libraries the program links (Qt 6, libqrencode, libplist, ...)
# come from dpkg-shlibdeps; the rest it loads at run time: the CJK font every
# page is set in, and the opener of web pages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, xdg-utils")
# The medium weight of the CJK font, and the session bus for notifications.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk-extra, dbus-user-session | dbus-x11")

include(CPack)
