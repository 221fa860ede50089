# Unity builds (-DCMAKE_UNITY_BUILD=ON; ./test.sh's sanitizer builds use them): each target's
# sources are compiled in batches, one compiler run per batch, which parses the OGRE, Bullet and
# GoogleTest headers and generates their inline code once per batch instead of once per file.
#
# Sources that keep names to themselves (anonymous namespaces, static functions, file-scope
# constants, enumerators of plain enums, names a file-scope "using Other::name;" brings in, and
# macros) clash when two with the same name meet in a batch, and so does such a name with one that
# a project header included by another source of the batch declares at namespace scope (the script
# follows the sources' #include lines through the project's own headers). The rule: once every
# target is defined, scripts/unity-batches.py reads each target's sources and puts each into the
# first batch of at most CMAKE_UNITY_BUILD_BATCH_SIZE sources where it clashes with none, so a
# source that would clash goes to another batch instead of being compiled on its own (the header
# parsing is most of a lone source's compile); only the few it cannot batch at all ("using
# namespace" at file scope, X11's headers) stay alone. New sources need no entry anywhere.
if(NOT CMAKE_UNITY_BUILD)
  return()
endif()

if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
# Two warnings that only batches raise, both about sound code:
# - in a batch every source but the first is an included file, so GCC reports a test fixture in
#   an anonymous namespace as "a base whose type uses the anonymous namespace";
# - GCC inlines a class's own operator new (malloc) into another source of the batch and then
#   takes the class's own operator delete for the global one ("mismatched allocation function").
# The file-by-file build keeps both checks.
add_compile_options(-Wno-subobject-linkage -Wno-mismatched-new-delete)

function(game_unity_targets folder result)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    game_unity_targets(${subfolder} more)
    list(APPEND targets ${more})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

function(game_unity_batches)
  game_unity_targets(${CMAKE_SOURCE_DIR} targets)
  set(unity_targets "")
  set(list_files "")
  foreach(target ${targets})
    get_target_property(unity ${target} UNITY_BUILD)
    get_target_property(type ${target} TYPE)
    if(NOT unity OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(listed "")
    foreach(source ${sources})
      if(source MATCHES "\\.(cpp|cc|cxx)$")
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
        string(APPEND listed "${source}\n")
      endif()
    endforeach()
    if(listed STREQUAL "")
      continue()
    endif()
    set(list_file ${CMAKE_BINARY_DIR}/UnityBuild/${target}.sources)
    file(WRITE ${list_file} "${listed}")
    file(REMOVE ${list_file}.batches)
    list(APPEND unity_targets ${target})
    list(APPEND list_files ${list_file})
  endforeach()
  if(NOT list_files)
    return()
  endif()
  # One run for every target (it writes <list file>.batches beside each list).
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/unity-batches.py ${CMAKE_UNITY_BUILD_BATCH_SIZE}
            --headers ${CMAKE_SOURCE_DIR}/Source --headers ${CMAKE_SOURCE_DIR}/Tests --headers ${CMAKE_SOURCE_DIR}/Tools
            ${list_files}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "scripts/unity-batches.py failed on the targets' sources")
  endif()
  foreach(target ${unity_targets})
    # A source with no group is compiled on its own.
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
    file(STRINGS ${CMAKE_BINARY_DIR}/UnityBuild/${target}.sources.batches lines)
    foreach(line ${lines})
      if(line MATCHES "^([0-9]+) (.+)$")
        set_source_files_properties(${CMAKE_MATCH_2} TARGET_DIRECTORY ${target}
                                    PROPERTIES UNITY_GROUP "batch${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL game_unity_batches)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/unity-batches.py)
