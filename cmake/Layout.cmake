# The layout manifest: every library and program of the build with the
# folder its CMakeLists lives in, its sources and what it links, written at
# the end of configuration for the layout check (tools/layout/), which holds
# every include of the tree to these declared dependencies.
#
# One line per fact, fields separated by tabs:
#   target <name> <type> <folder>     folder relative to the source root ("." for the root)
#   source <name> <file>              a source compiled by the target, relative to the root
#   dep    <name> <other target>      a target it links (or whose objects it takes)
#
# A library that builds on a layer it cannot link (the host bridge: linked
# only into the plug-in modules, which carry the plug-in framework's code
# themselves) names that layer in its TAVREL_LAYER_DEPENDS property.

function(_tavrel_layout_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _tavrel_layout_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The target names an item of a link or source list stands for: plain names,
# $<LINK_LIBRARY:FEATURE,a,b> and $<TARGET_OBJECTS:a>; nothing for the
# markers CMake adds when another folder links the target, flags and other
# generator expressions.
function(_tavrel_layout_names item out)
  set(names "")
  if(item MATCHES "^\\$<LINK_LIBRARY:[^,>]+,(.+)>$")
    string(REPLACE "," ";" names "${CMAKE_MATCH_1}")
  elseif(item MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
    set(names "${CMAKE_MATCH_1}")
  elseif(NOT item MATCHES "^(::@|-|\\$<)")
    set(names "${item}")
  endif()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(tavrel_write_layout_manifest path)
  _tavrel_layout_targets(${PROJECT_SOURCE_DIR} targets)
  set(kinds SHARED_LIBRARY STATIC_LIBRARY OBJECT_LIBRARY INTERFACE_LIBRARY MODULE_LIBRARY EXECUTABLE)
  set(text "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type IN_LIST kinds)
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel_dir ${PROJECT_SOURCE_DIR} ${dir})
    if(rel_dir STREQUAL "")
      set(rel_dir ".")
    endif()
    string(APPEND text "target\t${t}\t${type}\t${rel_dir}\n")

    get_target_property(sources ${t} SOURCES)
    if(NOT sources)
      set(sources "")
    endif()
    set(deps "")
    foreach(s ${sources})
      if(s MATCHES "^\\$<")
        _tavrel_layout_names("${s}" names)
        list(APPEND deps ${names})
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${s}")
        set(s "${dir}/${s}")
      endif()
      cmake_path(NORMAL_PATH s)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${s}" generated)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${s}" inside)
      if(generated OR NOT inside)
        continue()
      endif()
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${s})
      string(APPEND text "source\t${t}\t${rel}\n")
    endforeach()

    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} LINK_LIBRARIES)
      if(NOT links)
        set(links "")
      endif()
    endif()
    get_target_property(interface_links ${t} INTERFACE_LINK_LIBRARIES)
    if(interface_links)
      list(APPEND links ${interface_links})
    endif()
    get_target_property(layers ${t} TAVREL_LAYER_DEPENDS)
    if(layers)
      list(APPEND links ${layers})
    endif()
    foreach(l ${links})
      _tavrel_layout_names("${l}" names)
      list(APPEND deps ${names})
    endforeach()
    list(REMOVE_DUPLICATES deps)
    foreach(d ${deps})
      string(APPEND text "dep\t${t}\t${d}\n")
    endforeach()
  endforeach()
  file(WRITE ${path}.new "${text}")
  # Rewritten only when it changed, so that the check is not rebuilt for nothing.
  file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.new)
endfunction()
