# Installs brisel-app with its desktop entry, which also makes it the handler
# of brisel:// links, and its icon.
install(TARGETS brisel_app_program RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The entry names the program by its installed path, which is known only when
# installing (cmake --install --prefix may differ from the configured one). It
# is written in a folder of each prefix's own, so two installs of one build to
# different prefixes at once do not write the same file.
install(CODE "
  set(BRISEL_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/resources/brisel-app.desktop.in\")
  string(MD5 brisel_prefix_id \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(BRISEL_DESKTOP_ENTRY \"${CMAKE_BINARY_DIR}/app/\${brisel_prefix_id}/${BRISEL_APP_ID}.desktop\")
  set(BRISEL_APP_ID \"${BRISEL_APP_ID}\")
  set(BRISEL_APP_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/desktop_entry.cmake\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
       FILES \"\${BRISEL_DESKTOP_ENTRY}\")")

# The icon is drawn by our own symbol set, as SVG, when building.
set(BRISEL_APP_ICON ${CMAKE_BINARY_DIR}/app/${BRISEL_APP_ID}.svg)
add_executable(brisel_app_icon ${CMAKE_SOURCE_DIR}/src/app/tools/icon_main.cpp)
target_link_libraries(brisel_app_icon PRIVATE brisel_app)
add_custom_command(OUTPUT ${BRISEL_APP_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/app
  # Cairo 1.16's SVG surface leaks a few hundred bytes per group it draws;
  # a sanitizer build must not fail on that in this one-shot build tool.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:brisel_app_icon> ${BRISEL_APP_ICON}
  DEPENDS brisel_app_icon
  COMMENT "Drawing the application icon")
add_custom_target(brisel_app_icon_svg ALL DEPENDS ${BRISEL_APP_ICON})
install(FILES ${BRISEL_APP_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
