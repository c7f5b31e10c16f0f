# Helpers shared by the folders' CMakeLists.

# mx_library(<target> [DEPS <targets and libraries>...])
# One static library per folder, made of every .cpp file in the folder.
# Headers are included by their path from the project root
# ("platform/rtl/strings.h").
function(mx_library target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
  else()
    # A folder with headers only (or none yet).
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# mx_test(<target> [DEPS ...] [LOCK <resource>])
# One GoogleTest executable per test folder, made of every .cpp file in it,
# registered with CTest case by case. Cases of a suite that share outside
# state (the database server's tables) name a LOCK: CTest then runs them one
# at a time, while other suites still run in parallel.
function(mx_test target)
  cmake_parse_arguments(A "" "LOCK" "DEPS" ${ARGN})
  set(lock_property)
  if(A_LOCK)
    set(lock_property RESOURCE_LOCK ${A_LOCK})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock
                        GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ${lock_property}
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
