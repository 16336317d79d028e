# Helpers that turn each source folder into one library target.
#
# A library sees only its own headers and those of the libraries it names in
# DEPS: every target gets a private include root that holds a link to its own
# folder alone (build/include/<target>/engine/runtime -> engine/runtime), so an
# include of a folder the target does not depend on fails to compile.
#
# RECURSE takes the sources of the folder's subfolders too, for a library whose
# folder is sorted into rooms of its own (game/core/bus, game/core/records, ...).
#
# PUBLIC names the libraries its headers include (whoever includes those headers needs
# them too), PRIVATE those only its sources include. Each library names exactly what its
# own files include, never what a dependency passes on: scripts/check-deps checks it.

function(fh_library name dir)
  cmake_parse_arguments(ARG "RECURSE" "" "PUBLIC;PRIVATE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "fh_library(${name}): name the libraries after PUBLIC or PRIVATE")
  endif()
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
  endif()
  set(root "${PROJECT_BINARY_DIR}/include/${name}")
  get_filename_component(parent "${root}/${dir}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT EXISTS "${root}/${dir}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${dir}" "${root}/${dir}" SYMBOLIC)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${root}")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    # Headers only: everything it includes, its users include with it.
    if(ARG_PRIVATE)
      message(FATAL_ERROR "fh_library(${name}): a library of headers only has no PRIVATE libraries")
    endif()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${root}")
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
  endif()
endfunction()

# One GoogleTest program per folder of tests; each test case is its own ctest
# entry so a failure names the case and ctest can run them in parallel. RECURSE, as
# for fh_library, for the tests of a library sorted into subfolders.
function(fh_tests name dir)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    FH_SOURCE_DIR="${PROJECT_SOURCE_DIR}" FH_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# Registers the tests of `name` matching `filter` a second time, to run with
# FERNHOLLOW_TEST_GL=es (their windows and contexts on OpenGL ES 3.0), named "<test>.es".
function(fh_tests_on_es name filter)
  if(NOT TARGET ${name})
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    TEST_SUFFIX ".es"
    TEST_FILTER "${filter}"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    PROPERTIES ENVIRONMENT
      "FERNHOLLOW_TEST_GL=es;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# Precompiled headers for the heavy, stable headers nearly every file parses: the
# standard library, spdlog (with fmt) and, for the tests, GoogleTest. Each list is
# compiled once, by a target of its own, and every other target of the build reuses
# it, so a clean build parses them twice instead of once per file. Reuse needs the same
# compiler flags as the donor, which the whole build shares (add_compile_options); a
# target whose flags differ gets a warning from -Winvalid-pch and parses the headers
# itself, which is slower but still right.
#
# The headers reach every file, so a missing #include of one of them goes unnoticed
# here: configure with -DFERNHOLLOW_PCH=OFF to check that each file includes what it uses.
#
# spdlog's headers go only to the targets that get spdlog's usage requirements (see
# fh_links_spdlog); the others reuse a header of the standard library (and GoogleTest)
# alone.
set(FH_STD_PCH_HEADERS
  <algorithm> <array> <atomic> <charconv> <chrono> <cmath> <cstddef> <cstdint> <cstdlib>
  <filesystem> <fstream> <functional> <limits> <map> <memory> <optional> <set> <span>
  <sstream> <string> <string_view> <unordered_map> <utility> <variant> <vector>)
set(FH_PCH_HEADERS ${FH_STD_PCH_HEADERS} <spdlog/spdlog.h>)
set(FH_TEST_PCH_HEADERS ${FH_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
set(FH_TEST_STD_PCH_HEADERS ${FH_STD_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

function(fh_pch_donor name)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  set(source "${PROJECT_BINARY_DIR}/${name}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Compiles the precompiled header that the other targets reuse.\n")
  endif()
  add_library(${name} OBJECT "${source}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# Whether `target` gets spdlog's usage requirements: it links spdlog itself, or a
# library it links passes spdlog on (PUBLIC, INTERFACE). spdlog's usage requirements
# define macros its headers test, so only such targets can reuse a header precompiled
# with them. What a library links PRIVATE reaches its users' link only ($<LINK_ONLY:>),
# not their compile, and is left out.
function(fh_links_spdlog target result)
  set(found FALSE)
  get_target_property(pending ${target} LINK_LIBRARIES)
  if(NOT pending)
    set(pending "")
  endif()
  set(seen "")
  while(pending AND NOT found)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL "spdlog::spdlog")
      set(found TRUE)
      break()
    endif()
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Gives every C++ target under `dir` (and its subfolders) a precompiled header: those
# that link GoogleTest a test one, the others a common one, each with spdlog's headers
# if the target gets spdlog's usage requirements. Called once, last, when every target
# exists.
function(fh_precompile_all dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^fh_pch")
      continue()
    endif()
    fh_links_spdlog(${target} withSpdlog)
    get_target_property(links ${target} LINK_LIBRARIES)
    set(donor fh_pch)
    if(TARGET fh_pch_tests AND "GTest::gtest" IN_LIST links)
      set(donor fh_pch_tests)
    endif()
    if(NOT withSpdlog)
      set(donor ${donor}_std)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    fh_precompile_all("${subdir}")
  endforeach()
endfunction()
