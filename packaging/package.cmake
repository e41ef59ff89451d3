# The Debian package: `cpack -G DEB` in the release build makes
# rindova_<version>_amd64.deb with the program in /usr/bin.

set(CPACK_PACKAGE_NAME rindova)
set(CPACK_PACKAGE_VENDOR Brelum)
set(CPACK_PACKAGE_CONTACT "Rindova developers <rindova@rindova.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://rindova.example.org/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "image finder showing a folder tree's pictures as thumbnails")
set(CPACK_PACKAGE_DESCRIPTION "Rindova walks a folder and every folder below it and keeps the image files
of the types ticked (BMP, JPEG, GIF, ICO and WMF), optionally only those
within a size range. The matches appear as thumbnails, 98 to a page. A
double-click shows a picture at its natural size and a right-click copies
the file into a chosen folder. Each user's criteria and last results are
kept in ~/.local/share/rindova.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program needs at run time that no linked library brings: the
# Japanese face of its captions, Qt's X11 platform plug-in, the SVG icon
# engine for its icon, and Qt's own Japanese texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-ipafont-gothic, qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n")
# Hangul and emoji in folder and file names show in a Korean face and a
# colour emoji face, not as boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-nanum, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

include(CPack)
