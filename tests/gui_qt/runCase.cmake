# Runs one GUI case of the Qt corvane in a folder of its own, holding a fresh copy of the test
# program (corvane keeps set.ini and bioslist.txt beside its program) and of tarvex (Decompose
# looks for it in the current folder). The folder is kept when the case fails.
#   cmake -DPROGRAM=<gui_qt_tests> -DTARVEX=<tarvex> -DCASE=<function> -DFOLDER=<dir> -P runCase.cmake
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
file(COPY "${PROGRAM}" "${TARVEX}" DESTINATION "${FOLDER}")
file(TOUCH "${FOLDER}/.gui_qt_case")
get_filename_component(program "${PROGRAM}" NAME)
execute_process(COMMAND "${FOLDER}/${program}" ${CASE} WORKING_DIRECTORY "${FOLDER}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gui_qt.${CASE} failed (${result}); its folder is kept: ${FOLDER}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
