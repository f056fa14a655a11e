# GoogleTest and GoogleMock built from Debian's sources for a cross build, under the
# target names that find_package(GTest) gives on the build machine. GTest::gtest_main
# is our own entry point for Windows (tests/support/gtest_main_windows.cpp).
set(QUENLARK_GOOGLETEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources, built for cross builds")
set(gtest_dir ${QUENLARK_GOOGLETEST_SOURCE_DIR}/googletest)
set(gmock_dir ${QUENLARK_GOOGLETEST_SOURCE_DIR}/googlemock)
if(NOT EXISTS ${gtest_dir}/src/gtest-all.cc OR NOT EXISTS ${gmock_dir}/src/gmock-all.cc)
  message(FATAL_ERROR "No GoogleTest sources in ${QUENLARK_GOOGLETEST_SOURCE_DIR} "
                      "(Debian package googletest)")
endif()

add_library(quenlark_gtest STATIC ${gtest_dir}/src/gtest-all.cc)
target_include_directories(quenlark_gtest SYSTEM PUBLIC ${gtest_dir}/include PRIVATE ${gtest_dir})

add_library(quenlark_gmock STATIC ${gmock_dir}/src/gmock-all.cc)
target_include_directories(quenlark_gmock SYSTEM PUBLIC ${gmock_dir}/include PRIVATE ${gmock_dir})
target_link_libraries(quenlark_gmock PUBLIC quenlark_gtest)

add_library(quenlark_gtest_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/gtest_main_windows.cpp)
target_link_libraries(quenlark_gtest_main PUBLIC quenlark_gtest quenlark_core
                                          PRIVATE quenlark_warnings)

add_library(GTest::gtest ALIAS quenlark_gtest)
add_library(GTest::gmock ALIAS quenlark_gmock)
add_library(GTest::gtest_main ALIAS quenlark_gtest_main)
