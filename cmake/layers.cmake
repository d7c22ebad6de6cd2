# kelvane_layer(<name> [FOLDER <folder>] [USES <layer>...])
# One layer of the program. Without FOLDER: the static library kelvane_<name> made of
# <name>/*.cpp of the current source folder, linking the layers it may use, which must have
# been made before it. With FOLDER: a layer whose files lie in <folder> and whose targets are
# made there (the shell, the tools); they depend on kelvane_<name>_includes.
# Before a layer is compiled, check_layers.cmake reads the layer's files and fails the build when
# one includes a header of a layer not in USES, or when files of the layer include each other in
# a circle; it runs again whenever a file of the layer changes. The checks are set up at the end
# of the current source folder, so that each knows the folders of all layers.
# KELVANE_LAYERS lists the libraries made so far.
set(KELVANE_CHECK_LAYERS ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)

function(kelvane_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "USES")
    foreach(used ${arg_USES})
        if(NOT TARGET kelvane_${used})
            message(FATAL_ERROR "Layer ${name} uses ${used}, which is not a layer below it")
        endif()
    endforeach()
    if(NOT KELVANE_CHECKED_LAYERS)
        cmake_language(DEFER CALL kelvane_check_layers)
    endif()
    set(KELVANE_CHECKED_LAYERS ${KELVANE_CHECKED_LAYERS} ${name} PARENT_SCOPE)
    set(KELVANE_LAYER_USES_${name} ${arg_USES} PARENT_SCOPE)
    if(arg_FOLDER)
        set(KELVANE_LAYER_FOLDER_${name} "${arg_FOLDER}" PARENT_SCOPE)
        return()
    endif()
    set(KELVANE_LAYER_FOLDER_${name} "${CMAKE_CURRENT_SOURCE_DIR}/${name}" PARENT_SCOPE)

    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
    add_library(kelvane_${name} STATIC ${sources})
    # The check waits for nothing, and every layer's check runs before any of the layer's files
    # is compiled.
    add_dependencies(kelvane_${name} kelvane_${name}_includes)
    target_include_directories(kelvane_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    list(TRANSFORM arg_USES PREPEND kelvane_ OUTPUT_VARIABLE used_targets)
    target_link_libraries(kelvane_${name} PUBLIC ${used_targets})
    set(KELVANE_LAYERS ${KELVANE_LAYERS} ${name} PARENT_SCOPE)
endfunction()

# The check of every layer, once all are known: a layer outside the current source folder is
# a layer for the checks of the others too, so that nothing inside includes it.
function(kelvane_check_layers)
    set(others "")
    foreach(name ${KELVANE_CHECKED_LAYERS})
        if(NOT KELVANE_LAYER_FOLDER_${name} STREQUAL "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
            list(APPEND others "${KELVANE_LAYER_FOLDER_${name}}")
        endif()
    endforeach()
    foreach(name ${KELVANE_CHECKED_LAYERS})
        set(folder "${KELVANE_LAYER_FOLDER_${name}}")
        file(GLOB_RECURSE checked CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
        set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layers/${name}.checked)
        add_custom_command(OUTPUT ${stamp}
            COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -DLAYER=${name}
                    "-DUSES=${KELVANE_LAYER_USES_${name}}" "-DOTHERS=${others}" -DSTAMP=${stamp}
                    -P ${KELVANE_CHECK_LAYERS}
            DEPENDS ${checked} ${KELVANE_CHECK_LAYERS}
            COMMENT "Checking the includes of layer ${name}"
            VERBATIM)
        add_custom_target(kelvane_${name}_includes DEPENDS ${stamp})
    endforeach()
endfunction()
