# Asks the desktop program's test binary for its test classes and writes one
# CTest entry per class into CTEST_FILE (run after every build of app_tests).
#   cmake -D TEST_EXECUTABLE=... -D CTEST_FILE=... -P discover_classes.cmake
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --list-classes
  OUTPUT_VARIABLE classes
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "app_tests --list-classes failed (${result}): ${classes}")
endif()
string(REPLACE "\n" ";" classes "${classes}")
set(content "# Written by discover_classes.cmake after each build of app_tests.\n")
set(count 0)
foreach(class IN LISTS classes)
  string(STRIP "${class}" class)
  if(class STREQUAL "")
    continue()
  endif()
  if(NOT class MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "app_tests --list-classes: not a class name: '${class}'")
  endif()
  string(APPEND content
    "add_test(app.${class} \"${TEST_EXECUTABLE}\" --class ${class})\n"
    "set_tests_properties(app.${class} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "app_tests --list-classes named no test class")
endif()
file(WRITE "${CTEST_FILE}" "${content}")
