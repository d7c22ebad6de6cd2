# The Debian package: `cpack -G DEB` in a build folder, or `cpack --preset package` (see
# scripts/dev package). It installs under /usr: the program folder /usr/lib/kelvane, the
# launchers in /usr/bin, the desktop entry and the icons in /usr/share.
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR "Kelvane developers")
set(KELVANE_PACKAGE_MAINTAINER "Kelvane developers <kelvane@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${KELVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and checker for Duskmere interface skins")
# The long description as Debian shows it: lines of at most 79 characters, paragraphs apart.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Kelvane puts together the interface windows of the online game Duskmere from"
    "the BMP files of a skin folder, so that a skin author sees the result without"
    "starting the game. The windows can be dragged, shown, hidden and kept in"
    "layout sets; a magnifier enlarges the pixels around the pointer, and the file"
    "check reports bitmaps of the wrong size or colour depth before a skin is"
    "handed out."
    ""
    "The package also holds kelvane-render, which loads a skin without a display,"
    "prints every message of the load and writes the composed view to a PNG file,"
    "and two demo skins.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kelvane_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The forms name Japanese faces that are mapped onto the IPA fonts, and the standard dialogs
# speak Japanese through Qt's own translations; nothing links them, so no tool finds them: they
# are listed by hand.
set(kelvane_unlinked_depends "fonts-ipafont-gothic, fonts-ipafont-mincho, qt6-translations-l10n")
find_program(KELVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(KELVANE_FILE file)
if(KELVANE_DPKG_SHLIBDEPS AND KELVANE_FILE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${kelvane_unlinked_depends}")
else()
    # Without dpkg-dev the libraries we link are named by hand, at the versions we build with.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6core6 (>= ${Qt6_VERSION}), libqt6gui6 (>= ${Qt6_VERSION}), libqt6widgets6 (>= ${Qt6_VERSION}), libjpeg62-turbo, libarchive13, libdeflate0, zlib1g, libxxhash0, libstdc++6, libc6, ${kelvane_unlinked_depends}")
endif()

set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
