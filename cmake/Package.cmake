# The Debian package: cpack in the build folder makes
# koltvcom_<version>_<arch>.deb from what the install puts below the prefix
# (scripts/package configures /usr).
set(KOLT_PACKAGE_MAINTAINER "koltvcom developers <koltvcom@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME koltvcom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "koltvcom")
set(CPACK_PACKAGE_CONTACT ${KOLT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "antenna rotator hub for amateur-radio stations")
# Debian shows the long description as it is: lines of under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "koltvcom drives an antenna rotator through its controller units on serial\n"
  "ports and serves it to the station's other programs: a virtual serial port\n"
  "that answers as a rotator controller in six protocols (Yaesu GS-232, ORION\n"
  "M2, EasyComm, TrackBox, ProSisTel D, DCU-1), a TCP control server, and a\n"
  "Hamlib NET rotctl server for rotctl and tracking programs. It runs with its\n"
  "antenna window or headless, also as a systemd user service.\n"
  "\n"
  "The package also holds koltconf, the configuration tool of the KOLT-USB\n"
  "unit (a window, and a command line for scripts), and koltsim, a simulator of\n"
  "the controller units, to try the hub and the tool without hardware.")
# The paths configured into the installed files are those of the build's prefix.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KOLT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link decide the Qt runtime dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The antenna window needs a Qt platform plugin, which Qt's GUI library only
# recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libhamlib-utils, gpredict")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
