# Helpers shared by the folders' CMakeLists.

# Unity builds (MX_UNITY, off by default, on in the test command;
# MX_UNITY_BATCH files at most per batch, default 8). The .cpp files of each
# folder's library and test program are compiled in batches: a generated
# file per batch includes them by their path from the project root, so that
# clones in other folders still share the compiler cache.
# The files of a batch form one translation unit, so what one file keeps to
# itself (static functions and variables, anonymous namespaces,
# using-directives, macros) is seen by the files after it in the batch. Two
# such names of one spelling would either stop the compiler at a
# redefinition or, for functions with different parameters, make an overload
# set in which the later file's call may quietly reach the earlier file's
# helper. Configuring therefore checks every batch (cmake/unity_check.py,
# with Universal Ctags) and stops, naming both files, when two of its files
# keep a function, variable or type of one name to themselves (macros and
# using-directives are not checked: keep them out of sources, or #undef at
# the end). Give one of them a name of its own, or keep a file out of the
# batches with
#   mx_library(<target> ... NO_UNITY file.cpp ...)
# or, before or after the mx_library call of its folder,
#   set_source_files_properties(file.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Files with source properties of their own (mx_source_dir, compile
# definitions or options) and files added with target_sources() are
# compiled alone anyway. Without MX_UNITY every file is compiled alone
# (slower from scratch, but editing one file then recompiles only it). The
# list MX_UNITY_SKIP below holds files kept alone because names they keep
# to themselves meet those of another file of their folder.
option(MX_UNITY "Compile each folder's sources in batches (unity build)" OFF)
set(MX_UNITY_BATCH 8 CACHE STRING "Source files per unity batch at most")
set(MX_UNITY_SKIP
    # paths from the project root
    # The skinned dialogs' icon type has an scNone of its own beside the
    # menus' short-cut scNone: files with the dialogs stay apart from those
    # with the menus.
    app/program_dialogs.cpp
    app/text_prompt.cpp
    db/core/tokenizer_states.cpp
    export/print_pdf.cpp
    net/mail_message.cpp
    net/mime_types.cpp
    platform/data/data_source.cpp
    platform/gui/backend/x11_tray.cpp
    platform/gui/gui_classes.cpp
    platform/gui/icon.cpp
    platform/gui/metafile.cpp  # GCC's maybe-uninitialized false alarm when batched
    platform/net/socket_events.cpp
    platform/net/winsock.cpp
    )

if(MX_UNITY)
  # The batches are checked for file-local names that would meet (see
  # mx_unity_batches); the check reads the sources with Universal Ctags.
  find_program(MX_PYTHON NAMES python3)
  find_program(MX_CTAGS NAMES ctags-universal universal-ctags ctags)
  set(ctags_version "")
  if(MX_CTAGS)
    execute_process(COMMAND ${MX_CTAGS} --version OUTPUT_VARIABLE ctags_version ERROR_QUIET)
  endif()
  if(NOT MX_PYTHON OR NOT ctags_version MATCHES "Universal Ctags")
    message(FATAL_ERROR "Unity builds (-DMX_UNITY=ON) need python3 and Universal Ctags to check "
                        "their batches (Debian packages python3 and universal-ctags).")
  endif()
endif()

# Names two files of a batch each keep to themselves would meet in the
# batch: configuring stops here and names them (cmake/unity_check.py), before
# the compiler stops at a redefinition or, worse, quietly takes one file's
# overload for another's call. One check of every batch, at the end of the
# top folder's CMakeLists.
function(mx_unity_check)
  get_property(batches GLOBAL PROPERTY MX_UNITY_BATCH_FILES)
  if(NOT batches)
    return()
  endif()
  execute_process(COMMAND ${MX_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/unity_check.py ${MX_CTAGS}
                          ${PROJECT_SOURCE_DIR} ${batches}
                  RESULT_VARIABLE clash_status OUTPUT_VARIABLE clashes ERROR_VARIABLE clashes)
  if(NOT clash_status EQUAL 0)
    message(FATAL_ERROR "${clashes}Give one of each pair a name of its own, or compile a file "
                        "alone (MX_UNITY_SKIP in cmake/mx.cmake), or configure with -DMX_UNITY=OFF.")
  endif()
endfunction()
if(MX_UNITY)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL mx_unity_check)
endif()

# With MX_HEADER_CHECK every header of the project is compiled as a
# translation unit of its own (a generated file that includes it alone): a
# header that needs another one included before it fails the build. The
# objects are built with the rest (the test command's plain build),
# unoptimised, as they hold nothing to run.
option(MX_HEADER_CHECK "Compile every header alone, as a translation unit of its own" OFF)

# mx_check_headers([FOLDER <folder>]): the headers of <folder> (default: the
# current one; mx_library and mx_test name theirs) are compiled alone, once
# the current folder's CMakeLists has run, each with the flags of a target
# of the current folder whose sources include it (else of its first library
# or program).
function(mx_check_headers)
  if(NOT MX_HEADER_CHECK)
    return()
  endif()
  cmake_parse_arguments(A "" "FOLDER" "" ${ARGN})
  if(NOT A_FOLDER)
    set(A_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  get_property(checked DIRECTORY PROPERTY MX_HEADERS_CHECKED)
  if(A_FOLDER IN_LIST checked)
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY MX_HEADERS_CHECKED ${A_FOLDER})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL mx_check_folder_headers [[${A_FOLDER}]])")
endfunction()

function(mx_check_folder_headers folder)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  if(NOT headers)
    return()
  endif()
  set(candidates)
  set(interface)
  get_directory_property(targets BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      list(APPEND candidates ${target})
    elseif(type STREQUAL "INTERFACE_LIBRARY" AND NOT interface)
      set(interface ${target})
    endif()
  endforeach()
  set(models)
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${header})
    list(GET candidates 0 model)
    list(LENGTH candidates count)
    if(count GREATER 1)
      # The first target with a source that includes the header.
      foreach(target IN LISTS candidates)
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        set(found)
        foreach(source IN LISTS sources)
          get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
          if(EXISTS ${source})
            file(STRINGS ${source} found REGEX "^#include \"${path}\"")
          endif()
          if(found)
            break()
          endif()
        endforeach()
        if(found)
          set(model ${target})
          break()
        endif()
      endforeach()
    endif()
    if(NOT model)
      set(model ${interface})
    endif()
    set(unit ${PROJECT_BINARY_DIR}/mx_headers/${path}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${path}\"\n")
    list(APPEND models ${model})
    list(APPEND units_of_${model} ${unit})
  endforeach()
  list(REMOVE_DUPLICATES models)
  foreach(model IN LISTS models)
    set(check mx_headers_${model})
    add_library(${check} OBJECT ${units_of_${model}})
    target_include_directories(${check} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${check} PRIVATE -O0 -g0)
    if(model STREQUAL interface)
      target_link_libraries(${check} PRIVATE ${model})
    elseif(model)
      target_include_directories(${check} PRIVATE $<TARGET_PROPERTY:${model},INCLUDE_DIRECTORIES>)
      target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${model},COMPILE_DEFINITIONS>)
      target_link_libraries(${check} PRIVATE $<TARGET_PROPERTY:${model},LINK_LIBRARIES>)
    endif()
  endforeach()
endfunction()

# mx_unity(<target> <files>...): arranges the batches of <files> (sources of
# <target> in the current folder) once the folder's CMakeLists has run, so
# that properties set after the target's creation count.
function(mx_unity target)
  if(NOT MX_UNITY OR MX_UNITY_BATCH LESS 2)
    return()
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL mx_unity_batches [[${target}]] [[${ARGN}]])")
endfunction()

function(mx_unity_batches target files)
  # Sources that another target of the folder compiles too (a fuzz target
  # sharing a test's helper) stay whole files.
  set(shared)
  get_directory_property(others BUILDSYSTEM_TARGETS)
  list(REMOVE_ITEM others ${target})
  foreach(other IN LISTS others)
    get_target_property(other_sources ${other} SOURCES)
    if(other_sources)
      foreach(source IN LISTS other_sources)
        get_filename_component(source ${source} ABSOLUTE)
        list(APPEND shared ${source})
      endforeach()
    endif()
  endforeach()
  set(batched)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
    set(alone FALSE)
    if(rel IN_LIST MX_UNITY_SKIP OR rel MATCHES "^\\.\\." OR file IN_LIST shared)
      set(alone TRUE)
    endif()
    foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS
                     COMPILE_FLAGS INCLUDE_DIRECTORIES HEADER_FILE_ONLY)
      get_source_file_property(value ${file} ${property})
      if(value)
        set(alone TRUE)
      endif()
    endforeach()
    if(NOT alone)
      list(APPEND batched ${rel})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  list(SORT batched)
  set(index 0)
  set(batch)
  set(unity_sources)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET batched ${i} rel)
    list(APPEND batch ${rel})
    list(LENGTH batch size)
    if(size EQUAL MX_UNITY_BATCH OR i EQUAL last)
      set(content "// Generated by cmake/mx.cmake: one translation unit of ${target}.\n")
      foreach(member IN LISTS batch)
        string(APPEND content "#include \"${member}\"\n")
      endforeach()
      set(unity_file ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp)
      # Written only when it changes, so a new configure rebuilds nothing.
      file(CONFIGURE OUTPUT ${unity_file} CONTENT "${content}" @ONLY)
      list(APPEND unity_sources ${unity_file})
      math(EXPR index "${index} + 1")
      set(batch)
    endif()
  endforeach()
  # Generated files of batches no longer made (the folder lost files).
  file(GLOB stale ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_*.cpp)
  list(REMOVE_ITEM stale ${unity_sources})
  if(stale)
    file(REMOVE ${stale})
  endif()
  # Checked with every other batch once the whole project is read.
  set_property(GLOBAL APPEND PROPERTY MX_UNITY_BATCH_FILES ${unity_sources})
  foreach(rel IN LISTS batched)
    # Still listed with the target (editors, the build's dependencies), but
    # compiled through its batch.
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${rel} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  # GCC warns of a class whose member's type is file-local when the class
  # is defined in an included file, taking it for a header; in a batch
  # every source is an included file.
  set_source_files_properties(${unity_sources} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  target_sources(${target} PRIVATE ${unity_sources})
endfunction()

# mx_library(<target> [DEPS <targets and libraries>...] [NO_UNITY <files>...])
# One static library per folder, made of every .cpp file in the folder.
# Headers are included by their path from the project root
# ("platform/rtl/strings.h"). NO_UNITY files are compiled alone (see above).
function(mx_library target)
  cmake_parse_arguments(A "" "" "DEPS;NO_UNITY" ${ARGN})
  mx_check_headers()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
    mx_no_unity(${A_NO_UNITY})
    mx_unity(${target} ${srcs})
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

# mx_no_unity(<files>...): the files (relative to the current folder, or
# absolute) are compiled alone, outside the unity batches.
function(mx_no_unity)
  if(ARGN)
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# MX_TEST_PROGRAMS: when set, the only test programs a build folder builds by
# default (and whose cases it registers with CTest); the others are built on
# request. The test command's plain build compiles every library, program
# and benchmark, but of the tests only the programs whose cases it runs; the
# sanitizer build compiles and runs them all. Fuzz targets then compile in
# the sanitizer build only.
set(MX_TEST_PROGRAMS "" CACHE STRING "Test programs to build by default (empty: all)")

# mx_test(<target> [DEPS ...] [LOCK <resource>] [FREE_SUITES <suite>...]
#         [DESKTOP_SUITES <suite>...])
# One GoogleTest executable per test folder, made of every .cpp file in it,
# registered with CTest case by case. Cases of a suite that share outside
# state (the database server's tables) name a LOCK: CTest then runs them one
# at a time, while other suites still run in parallel. The cases of
# FREE_SUITES keep outside state of their own and do not take the LOCK. The
# cases of
# DESKTOP_SUITES show windows on the tests' X displays and type and click
# there: they also take the x11_display lock of the window-system suites,
# so that no other test's window takes the keyboard focus from theirs.
# With MX_UNITY the test files are compiled in batches too.
function(mx_test target)
  cmake_parse_arguments(A "" "LOCK" "DEPS;DESKTOP_SUITES;FREE_SUITES" ${ARGN})
  set(lock_property)
  if(A_LOCK)
    # Cases that run one at a time form the longest chains: a high cost
    # makes CTest start them first, before the cases that fill the other
    # jobs (until a run has measured the real costs).
    set(lock_property RESOURCE_LOCK ${A_LOCK} COST 1000)
  endif()
  mx_check_headers()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(MX_TEST_PROGRAMS AND NOT target IN_LIST MX_TEST_PROGRAMS)
    # Not one of the programs this build folder is for: built only on
    # request, and its cases are not registered here.
    add_executable(${target} EXCLUDE_FROM_ALL ${srcs})
  else()
    add_executable(${target} ${srcs})
  endif()
  # Test files that talk to the X server themselves include its headers
  # (directly or through an x11 header of their own), whose names (Time,
  # None, Status, Bool) meet the platform's; the skinned dialogs' scNone
  # meets the menus'. Such files are compiled alone.
  foreach(src IN LISTS srcs)
    file(STRINGS ${src} apart REGEX "^#include (<X11/|\"[^\"]*x11[^\"]*\\.h\"|\"ui/skin/skin_dialogs\\.h\")")
    if(apart)
      mx_no_unity(${src})
    endif()
  endforeach()
  mx_unity(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock
                        GTest::gtest_main Threads::Threads)
  if(MX_SANITIZE OR MX_TSAN)
    # Under the sanitizers the test files themselves are compiled without
    # optimisation: their many assertion macros take the instrumented
    # optimiser about twice as long as -O0 does, and what runs slowly in a
    # test is the code under test, which keeps -O1.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(MX_TEST_PROGRAMS AND NOT target IN_LIST MX_TEST_PROGRAMS)
    return()
  endif()
  set(filter)
  if(A_FREE_SUITES)
    list(TRANSFORM A_FREE_SUITES APPEND ".*" OUTPUT_VARIABLE free)
    list(TRANSFORM free PREPEND "*")
    list(JOIN free ":" free)
    set(filter TEST_FILTER "-${free}")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${free}"
                         TEST_LIST ${target}_FREE_TESTS
                         PROPERTIES TIMEOUT 300 COST 1000
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${filter}
                       PROPERTIES TIMEOUT 300 ${lock_property}
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(A_DESKTOP_SUITES)
    # Runs after the discovered cases are registered (the discovery names
    # them in <target>_TESTS); a list of locks cannot pass through the
    # discovery's PROPERTIES.
    list(JOIN A_DESKTOP_SUITES "|" suites)
    set(locks ${A_LOCK} x11_display)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}_desktop.cmake
         "foreach(t IN LISTS ${target}_TESTS)\n"
         "  if(t MATCHES \"^(${suites})\\\\.\")\n"
         "    set_tests_properties(\"\${t}\" PROPERTIES RESOURCE_LOCK \"${locks}\")\n"
         "  endif()\n"
         "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}_desktop.cmake)
  endif()
endfunction()

# mx_fuzz(<name> SOURCES <files>... [DEPS ...] [COVER <libraries>...]
#         [CORPUS <dir>] [SECONDS <n>])
# A fuzz target (a file defining LLVMFuzzerTestOneInput) linked with the
# project's mutation driver as fuzz_<name>, and registered with CTest as
# "fuzz.<name>": it runs the seeds in CORPUS, then mutated inputs for SECONDS
# (default 10; the environment's MX_FUZZ_SECONDS overrides it). Crashing
# inputs are saved as crash-<name>-* in the test's build folder. The test is
# registered in the sanitizer build only, where a read outside a buffer is
# caught; a build without sanitizers compiles the target
# unless MX_TEST_PROGRAMS limits it to other programs. In the sanitizer build
# the target's own files carry coverage instrumentation that guides the
# driver; with MX_FUZZ_COVER the sources of the COVER libraries are compiled
# into it once more with that instrumentation, so the driver also sees the
# edges it reaches inside them (for long fuzzing sessions: it adds a few
# hundred compilations, too many for the test command on a small machine).
option(MX_FUZZ_COVER "Fuzz targets instrument the libraries they exercise" OFF)
function(mx_fuzz name)
  cmake_parse_arguments(A "" "CORPUS;SECONDS" "SOURCES;DEPS;COVER" ${ARGN})
  if(NOT A_SECONDS)
    set(A_SECONDS 10)
  endif()
  set(exclude)
  if(MX_TEST_PROGRAMS AND NOT MX_SANITIZE)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(fuzz_${name} ${exclude} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_driver.cpp)
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS} Threads::Threads)
  set(corpus)
  if(A_CORPUS)
    set(corpus ${A_CORPUS})
  endif()
  if(NOT MX_SANITIZE)
    return()
  endif()
  if(NOT MX_FUZZ_COVER)
    target_link_libraries(fuzz_${name} PRIVATE ${A_COVER})
    set(A_COVER)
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
