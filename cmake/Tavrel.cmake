# Build helpers shared by every subsystem folder.

add_compile_options(-Wall -Wextra)
# Every subsystem is a shared library, and nothing interposes the symbols of
# one: calls inside a library bind locally, so the per-sample hooks of the
# frame loops inline instead of going through the PLT.
add_compile_options(-fno-semantic-interposition)
# Registrations made by static initialisers must survive linking: every
# subsystem is a shared library, and no library is dropped for looking unused.
add_link_options(-Wl,--no-as-needed)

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
# registered with CTest under <label>. tests/support/*.cpp (if any) is linked
# into every program of the folder.
function(tavrel_tests label)
  cmake_parse_arguments(ARG "" "DIRECTORY" "DEPENDS" ${ARGN})
  if(NOT ARG_DIRECTORY)
    set(ARG_DIRECTORY tests)
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIRECTORY}/*.cpp)
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  set(targets "")
  foreach(src ${test_sources})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${label}_${stem})
    add_executable(${exe} ${src} ${support_sources})
    target_link_libraries(${exe} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label} TIMEOUT 300)
    list(APPEND targets ${exe})
  endforeach()
  set(TAVREL_TEST_TARGETS ${targets} PARENT_SCOPE)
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
