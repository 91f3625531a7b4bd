# Run by CPack for the brisel-bar package: its copyright file and changelog.
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/brisel-bar" TYPE FILE
     FILES "${BRISEL_BAR_DOCS}/copyright" "${BRISEL_BAR_DOCS}/changelog.gz")
