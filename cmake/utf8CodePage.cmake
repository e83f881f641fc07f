# Windows programs take file names through the 8-bit (ANSI) calls: every executable of the
# build gets the manifest that makes UTF-8 their code page, so a name outside the system's
# ANSI code page (Japanese, emoji) is neither lost nor turned into question marks.
function(corvane_add_code_page_manifest directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/resources/utf8CodePage.rc)
      set_property(SOURCE ${CMAKE_SOURCE_DIR}/resources/utf8CodePage.rc TARGET_DIRECTORY ${target}
        PROPERTY OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/resources/utf8.manifest)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    corvane_add_code_page_manifest(${subdirectory})
  endforeach()
endfunction()
corvane_add_code_page_manifest(${CMAKE_SOURCE_DIR})
