# Build helpers shared by every subsystem folder.

add_compile_options(-Wall -Wextra)
# Every subsystem is a shared library, and nothing interposes the symbols of
# one: calls inside a library bind locally, so the per-sample hooks of the
# frame loops inline instead of going through the PLT.
add_compile_options(-fno-semantic-interposition)
# Registrations made by static initialisers must survive linking: every
# subsystem is a shared library, and no library is dropped for looking unused.
add_link_options(-Wl,--no-as-needed)

# The project's shared libraries stay loaded once loaded: their static
# initialisers register factories, backends and classes with the libraries
# below them, and those registrations outlive any plug-in module that
# brought a library in. GCC's unique symbols pin them already; clang makes
# none, so the libraries say so themselves. Modules still unload.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-z,nodelete")

# Code for modules that are loaded twice or unloaded keeps its statics to
# each loaded copy: GCC is told to make no unique symbols (compilers
# without the option, such as clang, make none).
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fno-gnu-unique TAVREL_HAVE_NO_GNU_UNIQUE)
set(TAVREL_NO_UNIQUE_SYMBOLS)
if(TAVREL_HAVE_NO_GNU_UNIQUE)
  set(TAVREL_NO_UNIQUE_SYMBOLS -fno-gnu-unique)
endif()

if(TAVREL_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TAVREL_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT TAVREL_SANITIZER STREQUAL "")
  message(FATAL_ERROR "Unknown TAVREL_SANITIZER '${TAVREL_SANITIZER}'")
endif()

# tavrel_library(<name> [DEPENDS <targets>...])
# One shared library from every source file of the current folder and its
# sub-folders, except tests/.
function(tavrel_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  if(sources)
    add_library(${name} SHARED ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    # Header-only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# tavrel_tests(<label> [DIRECTORY <dir>] [DEPENDS <targets>...])
# One test program per tests/*.cpp file of the current folder (or per
# <dir>/*.cpp, for tests of a folder that carry another label), each test
# registered with CTest under <label>. The folder's tests/support/*.cpp (if
# any) are compiled once, into the object library
# tavrel_test_support_<folder> (the folder's path from the top as an
# identifier: tavrel_test_support_formats_rtas), made by the folder's first
# call with that call's DEPENDS and linked into every program of the folder.
# An object library keeps every object, so support code that registers
# itself from static initialisers is always linked.
# Sets TAVREL_TEST_TARGETS to the programs made, and TAVREL_TEST_SUPPORT to
# the support library (empty when the folder has none), for callers that
# give the support code a definition the tests also get.
function(tavrel_tests label)
  cmake_parse_arguments(ARG "" "DIRECTORY" "DEPENDS" ${ARGN})
  if(NOT ARG_DIRECTORY)
    set(ARG_DIRECTORY tests)
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIRECTORY}/*.cpp)
  tavrel_test_support_name(support)
  if(NOT TARGET ${support})
    file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
    if(support_sources)
      add_library(${support} OBJECT ${support_sources})
      target_link_libraries(${support} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock Threads::Threads)
    else()
      set(support "")
    endif()
  endif()
  set(targets "")
  foreach(src ${test_sources})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${label}_${stem})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${support} ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main
                          Threads::Threads)
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label} TIMEOUT 300)
    list(APPEND targets ${exe})
  endforeach()
  set(TAVREL_TEST_TARGETS ${targets} PARENT_SCOPE)
  set(TAVREL_TEST_SUPPORT ${support} PARENT_SCOPE)
endfunction()

# tavrel_test_support_name(<var> [<folder>])
# The name of the test-support object library of <folder> (a path from the
# top of the tree; the current folder when left out), for test programs of
# other folders that share that support code.
function(tavrel_test_support_name var)
  if(ARGC GREATER 1)
    set(folder ${ARGV1})
  else()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(${var} tavrel_test_support_${id} PARENT_SCOPE)
endfunction()

# tavrel_list_shared_libraries(<file>)
# Writes the path of every shared library the project builds (one per line,
# at generation time) to <file>: the test that no two of them define one
# symbol reads it. Call it at the end of the top-level CMakeLists, when every
# folder has added its targets.
function(tavrel_list_shared_libraries file)
  set(pending ${PROJECT_SOURCE_DIR})
  set(libraries "")
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "SHARED_LIBRARY")
        list(APPEND libraries ${target})
      endif()
    endforeach()
  endwhile()
  set(content "")
  foreach(library ${libraries})
    string(APPEND content "$<TARGET_FILE:${library}>\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
  set(TAVREL_SHARED_LIBRARIES ${libraries} PARENT_SCOPE)
endfunction()
