# Installs brisel-app with its desktop entry, which also makes it the handler
# of brisel:// links, and its icon.
set(BRISEL_APP_ID "dev.brisel.Brisel" CACHE STRING
    "Application id of brisel-app: the name of its desktop entry and icon")

install(TARGETS brisel_app_program RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The entry names the program by its installed path, which is known only when
# installing (cmake --install --prefix may differ from the configured one).
set(BRISEL_DESKTOP_ENTRY ${CMAKE_BINARY_DIR}/app/${BRISEL_APP_ID}.desktop)
install(CODE "
  set(BRISEL_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/resources/brisel-app.desktop.in\")
  set(BRISEL_DESKTOP_ENTRY \"${BRISEL_DESKTOP_ENTRY}\")
  set(BRISEL_APP_ID \"${BRISEL_APP_ID}\")
  set(BRISEL_APP_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/desktop_entry.cmake\")")
install(FILES ${BRISEL_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# A stand-in until the icon is drawn with the project's own symbols.
set(BRISEL_APP_ICON ${CMAKE_BINARY_DIR}/app/${BRISEL_APP_ID}.svg)
file(WRITE ${BRISEL_APP_ICON} [=[
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#3a7bd5"/>
      <stop offset="1" stop-color="#8ec5fc"/>
    </linearGradient>
  </defs>
  <rect x="8" y="8" width="112" height="112" rx="26" fill="url(#sky)"/>
  <circle cx="52" cy="52" r="20" fill="#ffd35c"/>
  <path d="M38 92h50a16 16 0 0 0 0-32 22 22 0 0 0-41 6 13 13 0 0 0-9 26z" fill="#ffffff"/>
</svg>
]=])
install(FILES ${BRISEL_APP_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
