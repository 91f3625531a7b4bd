# What makes the programs install like any other Linux program: their man
# pages, shell completions, AppStream metainfo and a Debian package built
# with `cpack -G DEB`.

# brisel-app's --version, like the widget programs', is the project's
# version from the generated config.
target_link_libraries(brisel_app PRIVATE brisel_config)

# Man pages, written at build time by help2man from each program's own
# --help (and each subcommand's), with the files, environment, exit status and
# examples written by hand in resources/man.
find_program(BRISEL_HELP2MAN help2man REQUIRED)
find_program(BRISEL_PERL perl REQUIRED)
set(BRISEL_MAN_DIR ${CMAKE_BINARY_DIR}/man)
configure_file(${CMAKE_SOURCE_DIR}/resources/man/common.h2m.in ${BRISEL_MAN_DIR}/common.h2m @ONLY)

# brisel_man_page(<target> <name> <component> <one-line description>)
function(brisel_man_page target name component summary)
  set(page ${BRISEL_MAN_DIR}/${name}.1)
  set(commands ${BRISEL_MAN_DIR}/${name}.commands.h2m)
  set(own ${CMAKE_SOURCE_DIR}/resources/man/${name}.h2m)
  add_custom_command(OUTPUT ${page}
    # The program is run under its own name from its folder, as help2man
    # names the page after the --help it reads. A sanitizer build's
    # programs must not fail it on GTK's leaks. The page is English, as
    # the untranslated help is.
    COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE ASAN_OPTIONS=detect_leaks=0 LC_ALL=C.UTF-8
            ${BRISEL_PERL} ${CMAKE_SOURCE_DIR}/resources/man/commands.pl ${name} $<TARGET_FILE:${target}> ${commands}
    COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE ASAN_OPTIONS=detect_leaks=0 LC_ALL=C.UTF-8
            "PATH=$<TARGET_FILE_DIR:${target}>:/usr/bin:/bin"
            ${BRISEL_HELP2MAN} --no-info --no-discard-stderr --section 1 --name ${summary}
            --include ${commands} --include ${BRISEL_MAN_DIR}/common.h2m --include ${own}
            --output ${page} ${name}
    DEPENDS ${target} ${own} ${BRISEL_MAN_DIR}/common.h2m ${CMAKE_SOURCE_DIR}/resources/man/commands.pl
    COMMENT "Writing the man page ${name}(1)"
    VERBATIM)
  # Installed compressed, as man reads them and Debian wants them; -n
  # keeps the build's time out, so the same page makes the same file.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9nkf ${page}
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(${target}_man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

brisel_man_page(brisel_program brisel Unspecified "weather widgets over a painted sky")
brisel_man_page(brisel_program_bar brisel-bar bar "the Brisel weather as a status-bar line")
brisel_man_page(brisel_app_program brisel-app Unspecified "keep the places and the unit the Brisel widgets show")

# Shell completions, where each shell looks for a command's own. One bash
# script serves the three programs (bash-completion loads it by the command's
# name); the zsh function and the fish files ask it for their offers, found
# from the program's folder.
set(BRISEL_BASH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" CACHE STRING
    "Folder of the bash completions, under the install prefix")
set(BRISEL_ZSH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions" CACHE STRING
    "Folder of the zsh completions, under the install prefix (Debian's zsh reads vendor-completions)")
set(BRISEL_FISH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d" CACHE STRING
    "Folder of the fish completions, under the install prefix")
file(RELATIVE_PATH BRISEL_BASH_COMPLETION_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${BRISEL_BASH_COMPLETION_DIR})
set(completion ${CMAKE_SOURCE_DIR}/resources/completion)
set(BRISEL_COMPLETION_DIR ${CMAKE_BINARY_DIR}/completion)
configure_file(${completion}/_brisel.in ${BRISEL_COMPLETION_DIR}/_brisel @ONLY)
configure_file(${completion}/brisel.fish.in ${BRISEL_COMPLETION_DIR}/brisel.fish @ONLY)
# The status-bar package carries all of them: the main one includes it.
foreach(name brisel brisel-app brisel-bar)
  install(FILES ${completion}/brisel.bash DESTINATION ${BRISEL_BASH_COMPLETION_DIR} RENAME ${name} COMPONENT bar)
  install(FILES ${BRISEL_COMPLETION_DIR}/brisel.fish DESTINATION ${BRISEL_FISH_COMPLETION_DIR} RENAME ${name}.fish
          COMPONENT bar)
endforeach()
install(FILES ${BRISEL_COMPLETION_DIR}/_brisel DESTINATION ${BRISEL_ZSH_COMPLETION_DIR} COMPONENT bar)

# AppStream metainfo, which software centres read to list the application.
set(BRISEL_HOMEPAGE "https://brisel.dev" CACHE STRING "Brisel's home page, named by the metainfo and the package")
set(BRISEL_RELEASE_DATE "2027-01-03")
set(BRISEL_RELEASE_DATE_RFC2822 "Sun, 03 Jan 2027 12:00:00 +0000")
set(BRISEL_METAINFO ${CMAKE_BINARY_DIR}/app/${BRISEL_APP_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/resources/dev.brisel.Brisel.metainfo.xml.in ${BRISEL_METAINFO} @ONLY)
install(FILES ${BRISEL_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package: `cpack -G DEB` in the build folder makes
# brisel_<version>_<arch>.deb with all of the above under /usr. Beside it,
# `cpack --config CPackBarConfig.cmake` makes brisel-bar_<version>_<arch>.deb,
# the status-bar program alone, for machines that want no drawing libraries.
set(BRISEL_PACKAGE_MAINTAINER "Brisel developers <developers@brisel.dev>" CACHE STRING
    "Maintainer named by the Debian package")
set(CPACK_PACKAGE_NAME brisel)
set(CPACK_PACKAGE_VENDOR "The Brisel developers")
set(CPACK_PACKAGE_CONTACT ${BRISEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "weather widgets over a painted sky")
set(CPACK_PACKAGE_DESCRIPTION "Brisel shows the weather in two widgets: Now, the selected place's
temperature, condition, next hours and days, and Cities, up to six saved
places. Both are drawn over a procedurally painted sky of clouds, rain,
snow, lightning, fog, stars and the moon. The widgets are pictures that
brisel keeps current for the desktop, a line for status bars (brisel-bar)
and a host application (brisel-app) that searches and keeps the places.
Forecasts come from the Open-Meteo service.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BRISEL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is opened at run time, so dpkg-shlibdeps cannot see it; its TLS
# needs the certificates.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core")
# The main package holds the status-bar program too.
set(CPACK_DEBIAN_PACKAGE_PROVIDES brisel-bar)
set(CPACK_DEBIAN_PACKAGE_CONFLICTS brisel-bar)
set(CPACK_DEBIAN_PACKAGE_REPLACES brisel-bar)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Installed with DESTDIR, so the files written at install time (the user
# unit, the desktop entry) name the programs under /usr, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")

# Debian wants a copyright file and a changelog in each package's doc folder.
# The status-bar package's are added by its own configuration, so that the
# main package, which installs every component, carries only its own.
function(brisel_package_docs package)
  set(CPACK_PACKAGE_NAME ${package})
  set(docs ${CMAKE_BINARY_DIR}/packaging/${package})
  configure_file(${CMAKE_SOURCE_DIR}/resources/debian/copyright.in ${docs}/copyright @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog.in ${docs}/changelog @ONLY)
  add_custom_command(OUTPUT ${docs}/changelog.gz
    COMMAND gzip -9nkf ${docs}/changelog
    DEPENDS ${docs}/changelog
    VERBATIM)
  add_custom_target(${package}_changelog ALL DEPENDS ${docs}/changelog.gz)
endfunction()
brisel_package_docs(brisel)
brisel_package_docs(brisel-bar)
install(FILES ${CMAKE_BINARY_DIR}/packaging/brisel/copyright ${CMAKE_BINARY_DIR}/packaging/brisel/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brisel)

include(CPack)

# The status-bar package: the components the bar needs, under its own name.
configure_file(${CMAKE_SOURCE_DIR}/resources/debian/CPackBarConfig.cmake.in ${CMAKE_BINARY_DIR}/CPackBarConfig.cmake @ONLY)
