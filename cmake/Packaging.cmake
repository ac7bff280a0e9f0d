# Packages of the plug-in bundle, made by CPack from a finished build
# (scripts/package.sh builds and makes both, scripts/check-package.sh checks
# the Debian one):
#
#   cpack -G DEB  swivelo_<version>-<release>_amd64.deb: Swivelo.vst in
#                 /usr/lib/vst, where Linux hosts look for VST 2.4 plug-ins,
#                 with /usr/share/doc/swivelo/{copyright,changelog.Debian.gz}
#                 and the package's lintian overrides;
#                 its dependencies come from dpkg-shlibdeps over the three
#                 binaries (the editor executable brings wx, GTK and GL; the
#                 effect needs only wxBase and the C++ runtime).
#   cpack -G TGZ  Swivelo-<version>-linux-x86_64.tar.gz: Swivelo.vst/ at its
#                 top, for one user to unpack into ~/.vst.
#
# Both take the bundle through install rules, in components:
#   Unspecified   the bundle in <prefix>/${SWIVELO_VST_INSTALL_DIR}
#                 (src/cmake/plugin.cmake), what a plain `cmake --install`
#                 installs, and the mode and strip fix-up after it
#   debian_files  the Debian documentation and lintian overrides (the DEB only)
#   user_bundle   the bundle at the top of the install tree (the TGZ only)
# The last two are left out of a plain install (EXCLUDE_FROM_ALL); tests,
# tools and benchmarks install nothing.

set(SWIVELO_PACKAGE_MAINTAINER "Norvantis <support@norvantis.example>")
# The package's own revision after the project's version (1.0.2-1): a
# package with one is not Debian-native, so its changelog is
# changelog.Debian.gz. Raise it for a new package of the same version.
set(SWIVELO_DEBIAN_RELEASE 1)
set(SWIVELO_DEBIAN_VERSION ${PROJECT_VERSION}-${SWIVELO_DEBIAN_RELEASE})
set(SWIVELO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

if(IS_ABSOLUTE "${SWIVELO_VST_INSTALL_DIR}")
  message(WARNING "SWIVELO_VST_INSTALL_DIR is absolute (${SWIVELO_VST_INSTALL_DIR}): "
                  "a Debian package made from this build would not hold /usr/lib/vst/Swivelo.vst")
  set(swivelo_installed_bundle "\$ENV{DESTDIR}${SWIVELO_VST_INSTALL_DIR}/Swivelo.vst")
else()
  set(swivelo_installed_bundle "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SWIVELO_VST_INSTALL_DIR}/Swivelo.vst")
endif()

# The fix-up of the bundle that src/cmake/plugin.cmake installs: it runs
# after that rule (install rules run in the order they were declared).
install(CODE "
  set(SWIVELO_INSTALLED_BUNDLE \"${swivelo_installed_bundle}\")
  set(SWIVELO_STRIP \"${CMAKE_STRIP}\")
  include(\"${SWIVELO_PACKAGING_DIR}/fix-installed-bundle.cmake\")
")

# The bundle at the top of the tree, for the archive.
install(DIRECTORY ${SWIVELO_BUNDLE_DIR} DESTINATION . USE_SOURCE_PERMISSIONS
        COMPONENT user_bundle EXCLUDE_FROM_ALL)
install(CODE "
  set(SWIVELO_INSTALLED_BUNDLE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Swivelo.vst\")
  set(SWIVELO_STRIP \"${CMAKE_STRIP}\")
  include(\"${SWIVELO_PACKAGING_DIR}/fix-installed-bundle.cmake\")
" COMPONENT user_bundle EXCLUDE_FROM_ALL)

# Debian's documentation of a binary package: the copyright file and the
# package's changelog, compressed as Debian compresses it (gzip -9, no name
# or time stamp in the header).
string(TIMESTAMP SWIVELO_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(swivelo_debian_doc_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${SWIVELO_PACKAGING_DIR}/changelog.Debian.in ${swivelo_debian_doc_dir}/changelog.Debian @ONLY)
find_program(SWIVELO_GZIP gzip REQUIRED)
execute_process(COMMAND ${SWIVELO_GZIP} -9nf ${swivelo_debian_doc_dir}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${SWIVELO_PACKAGING_DIR}/copyright ${swivelo_debian_doc_dir}/changelog.Debian.gz
        DESTINATION share/doc/swivelo
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        COMPONENT debian_files EXCLUDE_FROM_ALL)
install(FILES ${SWIVELO_PACKAGING_DIR}/lintian-overrides
        DESTINATION share/lintian/overrides
        RENAME swivelo
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        COMPONENT debian_files EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME Swivelo)
set(CPACK_PACKAGE_VENDOR Norvantis)
set(CPACK_PACKAGE_CONTACT "${SWIVELO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo panner driven by an LFO of a drawn waveform (VST 2.4 effect)")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.norvantis.example/")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
# Which components each generator takes, and its file name: chosen per
# generator at cpack time.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/CPackProjectConfig.cmake)
configure_file(${SWIVELO_PACKAGING_DIR}/CPackProjectConfig.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)

set(CPACK_DEBIAN_PACKAGE_NAME swivelo)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SWIVELO_DEBIAN_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SWIVELO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description: CPack puts the summary above it as the synopsis,
# indents it and marks the empty line as a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Swivelo is a stereo audio effect for Linux hosts that load VST 2.4
plug-ins. It moves the stereo position of the incoming audio with a
low-frequency oscillator whose waveform you draw: ten waveforms of up to
twenty points each, read with no, linear or cubic interpolation, at a rate
tied to the host's tempo or free in hertz. A factory bank of 16 programs
comes with it.

The plug-in bundle Swivelo.vst is installed in /usr/lib/vst, where hosts
look for VST plug-ins. Its editor runs as a separate process (the
swivelo-editor program in the bundle, built on wxWidgets, GTK 3 and OpenGL)
and shows itself in the host's window; the effect loaded into the host
links no GUI toolkit.")

include(CPack)
