# Manual pages, the desktop entry, the default registry store, and the Debian
# package built from the installation (scripts/package.sh).
#
# Files outside the installation folder (the desktop entry and icon, the
# registry store in /etc/corvane, the commands in /usr/bin) are installed only
# with CORVANE_INSTALL_SYSTEM_FILES, which the package turns on: a private
# installation under another prefix stays inside it.
option(CORVANE_INSTALL_SYSTEM_FILES "Install the desktop entry, the registry store and /usr/bin links" OFF)

set(CORVANE_MAN_PAGES corvane corvane-identify corvane-bmcsim corvzip)
if(EXISTS ${PROJECT_SOURCE_DIR}/packaging/man/corvane-report.1)
  list(APPEND CORVANE_MAN_PAGES corvane-report)
endif()
foreach(page ${CORVANE_MAN_PAGES})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# corvunz is documented with corvzip.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/man/corvunz.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The logs live in the installation folder; the staging folder temp/ is made
# private (0700) by the backup engine itself.
install(DIRECTORY DESTINATION logs)

if(CORVANE_INSTALL_SYSTEM_FILES)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/corvane.desktop DESTINATION /usr/share/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/corvane.svg
    DESTINATION /usr/share/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/registry DESTINATION /etc/corvane)
  # The administrator's edits of the registry store survive upgrades.
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/corvane/registry\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
  set(CORVANE_COMMANDS corvane-identify corvane-bmcsim)
  if(CORVANE_BUILD_APP)
    list(APPEND CORVANE_COMMANDS corvane)
  endif()
  if(TARGET corvane-report)
    list(APPEND CORVANE_COMMANDS corvane-report)
  endif()
  foreach(command ${CORVANE_COMMANDS})
    install(CODE "
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}/usr/bin\")
      file(CREATE_LINK \"${CMAKE_INSTALL_PREFIX}/${command}\" \"\$ENV{DESTDIR}/usr/bin/${command}\" SYMBOLIC)")
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "Corvane developers <corvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BMC configuration for servers over IPMI")
set(CPACK_PACKAGE_DESCRIPTION "Corvane identifies the server's baseboard management controller through the
kernel's IPMI driver, reads its whole configuration, lets an administrator
edit it in a desktop program, and backs it up and restores it. The package
also holds the command-line tools and a simulated BMC for trying it out.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY corvane)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's own libraries are found through the programs' run path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ipmitool")
set(CPACK_STRIP_FILES ON)
include(CPack)
