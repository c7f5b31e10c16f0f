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

# mx_source_dir(<files>...)
# The files that find scripts and fixtures of the source tree at run time get
# MX_SOURCE_DIR; no other object carries the clone's folder, so the compiler
# cache can share them between clones.
function(mx_source_dir)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES COMPILE_DEFINITIONS MX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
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

# mx_fuzz(<name> SOURCES <files>... [DEPS ...] [COVER <libraries>...]
#         [CORPUS <dir>] [SECONDS <n>])
# A fuzz target (a file defining LLVMFuzzerTestOneInput) linked with the
# project's mutation driver as fuzz_<name>, and registered with CTest as
# "fuzz.<name>": it runs the seeds in CORPUS, then mutated inputs for SECONDS
# (default 10; the environment's MX_FUZZ_SECONDS overrides it). Crashing
# inputs are saved as crash-<name>-* in the test's build folder. The test is
# registered in the sanitizer build only, where a read outside a buffer is
# caught; the plain build still compiles the target. In the sanitizer build
# the target and the sources of the COVER libraries (compiled into it once
# more) carry coverage instrumentation that guides the driver.
function(mx_fuzz name)
  cmake_parse_arguments(A "" "CORPUS;SECONDS" "SOURCES;DEPS;COVER" ${ARGN})
  if(NOT A_SECONDS)
    set(A_SECONDS 10)
  endif()
  add_executable(fuzz_${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_driver.cpp)
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS} Threads::Threads)
  set(corpus)
  if(A_CORPUS)
    set(corpus ${A_CORPUS})
  endif()
  if(NOT MX_SANITIZE)
    return()
  endif()
  foreach(lib IN LISTS A_COVER)
    get_target_property(lib_dir ${lib} SOURCE_DIR)
    get_target_property(lib_srcs ${lib} SOURCES)
    foreach(src IN LISTS lib_srcs)
      if(NOT IS_ABSOLUTE ${src})
        set(src ${lib_dir}/${src})
      endif()
      target_sources(fuzz_${name} PRIVATE ${src})
    endforeach()
    # The library stays linked for what it uses; its own members are not
    # pulled in, as the target defines all of their symbols.
    target_link_libraries(fuzz_${name} PRIVATE ${lib})
  endforeach()
  target_compile_options(fuzz_${name} PRIVATE -fsanitize-coverage=trace-pc)
  add_test(NAME fuzz.${name} COMMAND fuzz_${name} -seconds=${A_SECONDS} ${corpus}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300)
endfunction()
