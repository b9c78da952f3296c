# The Debian package: `cpack -G DEB` in the build folder writes tavik-vortelan_VERSION_ARCH.deb,
# installed under /usr, with the version of project() and the dependencies dpkg-shlibdeps finds.
set(CPACK_PACKAGE_NAME tavik-vortelan)
set(CPACK_PACKAGE_VENDOR "the tavik and vortelan developers")
set(CPACK_PACKAGE_CONTACT
    "the tavik and vortelan developers <tavik-vortelan@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VGA palette effects and a sieve of Eratosthenes")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/tavik-vortelan/tavik)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Install rules write files that name the prefix, so the package is staged under DESTDIR with
# the prefix it installs to.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
# The long description; CPack puts the summary before it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Two full-screen, keyboard-driven graphics programs for a window, a terminal
or xscreensaver.

tavik plays ten generated palette effects on a 320x200, 256-colour screen,
one after another, picked at random by weights set on a settings screen.

vortelan animates the sieve of Eratosthenes on a 640x480, 16-colour grid of
the numbers 0 to 999 and ends with a procession of the 168 primes.")
# Installed-Size counted without following the hack-folder links (see the script).
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/data/deb_installed_size.cmake)
include(CPack)
