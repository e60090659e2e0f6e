# The Debian package, made by CPack from the install step (scripts/package): `cpack -G DEB` in the
# build directory writes zelvane_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvane)
set(CPACK_PACKAGE_VENDOR "${ZELVANE_MAINTAINER_NAME}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Zelvane live-streaming service")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ZELVANE_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; CPack puts the summary above it as the synopsis (lines up to 80 columns).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Browse who is live, watch streams with their live chat, follow channels
and keep a profile, in Persian and English. Opens zelvane: links.")
# The libraries the programs link, from dpkg-shlibdeps; ours, in ZV_INSTALL_LIBDIR, come with the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CPACK_PACKAGING_INSTALL_PREFIX}/${ZV_INSTALL_LIBDIR})
# What the program loads by name at run time, where dpkg-shlibdeps sees nothing: the QML modules its
# screens import (scripts/package checks this list against the imports), the picture formats beyond
# JPEG and GIF (WebP), and GStreamer's elements for HLS, H.264 and AAC behind Qt Multimedia.
set(ZV_QML_PACKAGES
  qml6-module-qt5compat-graphicaleffects
  qml6-module-qtqml
  qml6-module-qtqml-models
  qml6-module-qtqml-workerscript
  qml6-module-qtquick
  qml6-module-qtquick-controls
  qml6-module-qtquick-dialogs
  qml6-module-qtquick-layouts
  qml6-module-qtquick-shapes
  qml6-module-qtquick-templates
  qml6-module-qtquick-window
  qml6-module-qtwebengine)
set(ZV_RUNTIME_PACKAGES
  ${ZV_QML_PACKAGES}
  qt6-image-formats-plugins
  gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad
  gstreamer1.0-libav)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${ZV_RUNTIME_PACKAGES}")
# Wayland sessions; the external browser for outside links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
# For scripts/package's check of the QML modules against the imports.
get_target_property(_zv_scanner Qt6::qmlimportscanner IMPORTED_LOCATION)
file(WRITE ${CMAKE_BINARY_DIR}/package-facts.txt
  "qmlimportscanner=${_zv_scanner}\nqml_dir=${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}\ninstall_libdir=${ZV_INSTALL_LIBDIR}\n")

include(CPack)
