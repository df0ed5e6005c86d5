# What an install puts where, in the usual places below the prefix.
include(GNUInstallDirs)

# An install by a user with a strict umask still gives everyone the folders.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The hub starts the configuration tool from its own folder, so they go together.
install(TARGETS koltvcom koltconf koltsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(kolt_manual_pages koltvcom koltconf koltsim)

# Manual pages go compressed, as Debian wants them; man reads either.
find_program(KOLT_GZIP gzip)
set(kolt_manual_files "")
foreach(page IN LISTS kolt_manual_pages)
  set(source ${PROJECT_SOURCE_DIR}/man/${page}.1)
  if(KOLT_GZIP)
    set(packed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    # -n: no name or time stamp inside, so the same page packs the same.
    add_custom_command(
      OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${KOLT_GZIP} -9nc ${source} > ${packed}
      DEPENDS ${source}
      COMMENT "Compressing the manual page ${page}.1")
    list(APPEND kolt_manual_files ${packed})
  else()
    list(APPEND kolt_manual_files ${source})
  endif()
endforeach()
add_custom_target(kolt_manual_pages ALL DEPENDS ${kolt_manual_files})
install(FILES ${kolt_manual_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES examples/koltvcom.ini DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(PROGRAMS examples/dde-tracker.py DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES data/koltvcom.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/koltvcom.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The files the program ships (language files, help, images) live in
# data/share/; whatever is there at install time is installed, and nothing
# when the folder is missing.
install(DIRECTORY data/share/ DESTINATION ${CMAKE_INSTALL_DATADIR}/koltvcom OPTIONAL)

# The systemd user unit for a headless hub. systemd looks for user units below
# /usr/lib and /usr/local/lib whatever the platform's library folder is. The
# unit names the program by the prefix of the configure, not by one given to
# cmake --install --prefix later.
set(KOLT_SYSTEMD_USER_UNIT_DIR "lib/systemd/user"
    CACHE STRING "Folder of the systemd user unit, relative to the install prefix or absolute")
set(KOLT_UNIT_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
configure_file(data/koltvcom.service.in ${CMAKE_BINARY_DIR}/data/koltvcom.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/koltvcom.service DESTINATION ${KOLT_SYSTEMD_USER_UNIT_DIR})
