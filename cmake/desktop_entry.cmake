# Runs at install time: writes brisel-app's desktop entry with the path the
# program is being installed to.
set(program "${CMAKE_INSTALL_PREFIX}/${BRISEL_APP_BINDIR}/brisel-app")
if(IS_ABSOLUTE "${BRISEL_APP_BINDIR}")
  set(program "${BRISEL_APP_BINDIR}/brisel-app")
endif()
# The path goes into Exec in double quotes, where these characters would need
# two levels of escaping; no sensible prefix contains them.
if(program MATCHES "[\"`$\\\\]")
  message(FATAL_ERROR "brisel-app's desktop entry cannot name the program at ${program}")
endif()
set(BRISEL_APP_EXEC "\"${program}\"")
configure_file("${BRISEL_DESKTOP_TEMPLATE}" "${BRISEL_DESKTOP_ENTRY}" @ONLY)
