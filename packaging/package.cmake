# Where the programs are installed, and the packages built from the same rules: the two Debian
# packages of a packaged build (CORVANE_PACKAGE: programs in bin/, manual pages, settings in the
# user's folder) and the Windows zip of the win32 build. The console programs are a package of
# their own, corvane-tools, that needs no Qt; corvane (the Qt program, its desktop entry, icons
# and AppStream metainfo) depends on it, for the tarvex that Decompose runs.
# Other builds install the programs side by side into one folder, the layout the scripts use.
if(CORVANE_PACKAGE)
  include(GNUInstallDirs)
  set(CORVANE_BIN_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Folder the programs are installed into")
  # Installed in a system folder, corvane keeps its settings and log in the user's folder,
  # even when the folder it runs from is writable (root).
  target_compile_definitions(platform PRIVATE CORVANE_PACKAGED)
else()
  set(CORVANE_BIN_DIR . CACHE STRING "Folder the programs are installed into")
endif()

# corvane runs tarvex from its own folder: every program goes into the same one. Each belongs
# to a component, "tools" or "desktop", one Debian package each; the zip holds them all.
set(programs tarvex corvane)
if(TARGET corvane-tool)
  list(APPEND programs corvane-tool)
endif()
set(component_tarvex tools)
set(component_corvane-tool tools)
set(component_corvane desktop)
foreach(program IN LISTS programs)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CORVANE_BIN_DIR}
            COMPONENT ${component_${program}})
  endif()
endforeach()

set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "the Corvane team")
set(CPACK_PACKAGE_CONTACT "Corvane team <team@corvane.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://corvane.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "identify, check and take apart dumps of PS2 BIOS ROMs")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${CMAKE_BINARY_DIR}/packaging/README.txt
                 NEWLINE_STYLE CRLF @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION ${CORVANE_BIN_DIR})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME corvane-${PROJECT_VERSION}-win32)
  include(CPack)
  return()
endif()
if(NOT CORVANE_PACKAGE)
  return()
endif()

# ---- the Debian package's files beside the programs ----
set(appId org.example.corvane)
set(staging ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${staging}/man ${staging}/icons)
string(TIMESTAMP CORVANE_RELEASE_DATE "%Y-%m-%d" UTC)
# The metainfo describes the corvane package: the programs it holds itself.
set(CORVANE_PROVIDES "")
foreach(program IN LISTS programs)
  if(component_${program} STREQUAL "desktop")
    string(APPEND CORVANE_PROVIDES "\n    <binary>${program}</binary>")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/${appId}.metainfo.xml.in ${staging}/${appId}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${appId}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT desktop)
install(FILES ${staging}/${appId}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT desktop)

find_program(GZIP gzip REQUIRED)
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(generated)

# The icon theme's sizes, drawn from the same artwork as corvane.ico.
foreach(size 16 32 48 64 128 256)
  set(png ${staging}/icons/${size}/corvane.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}/icons/${size}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/resources/artwork.py --png ${size} ${png}
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/artwork.py
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND generated ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          COMPONENT desktop)
endforeach()

# Manual pages, written by hand; scripts/package-test.sh checks that corvane-tool's names every
# command and option of its --help.
set(pages ${CMAKE_CURRENT_LIST_DIR}/tarvex.1 ${CMAKE_CURRENT_LIST_DIR}/corvane.1)
if(TARGET corvane-tool)
  list(APPEND pages ${CMAKE_CURRENT_LIST_DIR}/corvane-tool.1)
endif()
foreach(page IN LISTS pages)
  get_filename_component(name ${page} NAME)
  get_filename_component(program ${page} NAME_WE)
  add_custom_command(OUTPUT ${staging}/man/${name}.gz
    COMMAND ${GZIP} -9 -n -c ${page} > ${staging}/man/${name}.gz
    DEPENDS ${page}
    COMMENT "Compressing the manual page ${name}")
  list(APPEND generated ${staging}/man/${name}.gz)
  install(FILES ${staging}/man/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT ${component_${program}})
endforeach()

# Debian wants a copyright file and a changelog in each package's documentation folder.
set(CORVANE_DEB_NAME_tools corvane-tools)
set(CORVANE_DEB_NAME_desktop corvane)
foreach(component tools desktop)
  set(CORVANE_DEB_NAME ${CORVANE_DEB_NAME_${component}})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${staging}/${component}/changelog @ONLY)
  add_custom_command(OUTPUT ${staging}/${component}/changelog.gz
    COMMAND ${GZIP} -9 -n -c ${staging}/${component}/changelog > ${staging}/${component}/changelog.gz
    DEPENDS ${staging}/${component}/changelog
    COMMENT "Compressing the changelog of ${CORVANE_DEB_NAME}")
  list(APPEND generated ${staging}/${component}/changelog.gz)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${staging}/${component}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CORVANE_DEB_NAME} COMPONENT ${component})
endforeach()

add_custom_target(package_files ALL DEPENDS ${generated})

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tools desktop)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${CORVANE_DEB_NAME_tools})
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME ${CORVANE_DEB_NAME_desktop})
# The dependencies are read from the programs themselves (dpkg-shlibdeps), never written here;
# but for the one between the two packages, of the same version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DESKTOP_DEPENDS tools)
# CPack puts the summary above each as the first line.
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "Console tools for people who collect dumps of PS2 BIOS ROMs. tarvex
lists and extracts the files of the ROM file system inside an image.")
if(TARGET corvane-tool)
  string(APPEND CPACK_COMPONENT_TOOLS_DESCRIPTION "
corvane-tool checks, lists, renames and finds the missing images of whole
collections from the command line.")
endif()
set(CPACK_COMPONENT_DESKTOP_DESCRIPTION "Tools for people who collect dumps of PS2 BIOS ROMs: corvane, a desktop
program, lists the images of a folder, identifies the selected one from
its version record, finds byte-identical images, writes a log and takes
an image apart with tarvex (from corvane-tools).")
include(CPack)
