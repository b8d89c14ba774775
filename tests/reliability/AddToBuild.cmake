# Adds tests/reliability to a build whose tests/CMakeLists.txt does not list it (yet):
#   cmake ... -DCMAKE_PROJECT_INCLUDE=<source>/tests/reliability/AddToBuild.cmake
# The folder's list is included once the top-level directory is configured, so GoogleTest and
# the libraries are there; a build that lists the folder already is left as it is.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ziffrant_add_reliability_tests)
function(ziffrant_add_reliability_tests)
  if(ZIFFRANT_BUILD_TESTS AND NOT TARGET test_reliability)
    include(${CMAKE_SOURCE_DIR}/tests/reliability/CMakeLists.txt)
  endif()
endfunction()
