# corvane_library(NAME <target> OUTPUT <file name> SOURCES ... [PUBLIC_INCLUDE dir] [LINK ...])
#
# Builds the sources once as an object library <target>_obj and wraps them in
# the shared library <target>. Unit tests link <target>_obj directly so that
# they reach the library's hidden internals; programs link <target>.
function(corvane_library)
  cmake_parse_arguments(ARG "" "NAME;OUTPUT" "SOURCES;PUBLIC_INCLUDE;LINK" ${ARGN})
  add_library(${ARG_NAME}_obj OBJECT ${ARG_SOURCES})
  target_include_directories(${ARG_NAME}_obj PUBLIC ${ARG_PUBLIC_INCLUDE})
  target_link_libraries(${ARG_NAME}_obj PUBLIC ${ARG_LINK})
  add_library(${ARG_NAME} SHARED)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_NAME}_obj)
  set_target_properties(${ARG_NAME} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT}
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  install(TARGETS ${ARG_NAME} LIBRARY DESTINATION ${CORVANE_INSTALL_LIBDIR})
  foreach(dir ${ARG_PUBLIC_INCLUDE})
    # The library's own public headers (the shared host headers install once, with the host layer).
    if(dir MATCHES "^${CMAKE_CURRENT_SOURCE_DIR}/")
      install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    endif()
  endforeach()
endfunction()

# corvane_gtest(<target> SOURCES ... LINK ...): one GoogleTest program under CTest.
function(corvane_gtest NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
