# Each target names the folders of the tree it may include from. They are linked
# into a folder of its own in the build tree, which becomes its include path
# (PUBLIC: what a target may use, its users may too). A header of any other folder
# is not found: a layer that reaches upwards does not build.
function(songcrate_sees target scope)
  set(view ${CMAKE_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${view})
  foreach(folder ${ARGN})
    if(NOT IS_SYMLINK ${view}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${view})
endfunction()

# Warnings are stated per target; STRICT adds -Wconversion, for the engine and the
# platform layer, where every narrowing of a size or an offset must be meant.
# make test and make check build with SONGCRATE_WERROR: a warning fails them.
option(SONGCRATE_WERROR "Treat warnings as errors" OFF)
function(songcrate_warnings target)
  cmake_parse_arguments(arg "STRICT" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${SONGCRATE_WERROR}>:-Werror>
                                           $<$<BOOL:${arg_STRICT}>:-Wconversion>)
  set_property(TARGET ${target} PROPERTY SONGCRATE_WARNINGS ON)
endfunction()

# The common warnings for every target of the tree below dir that states none.
function(songcrate_default_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(stated ${target} SONGCRATE_WARNINGS)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" AND NOT stated)
      songcrate_warnings(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    # Only our own tree: GoogleTest's sources keep their own flags.
    string(FIND "${subdir}/" "${PROJECT_SOURCE_DIR}/" at)
    if(at EQUAL 0)
      songcrate_default_warnings(${subdir})
    endif()
  endforeach()
endfunction()
