# kelvane_layer(<name> [USES <layer>...])
# One layer of the core: the static library kelvane_<name> made of <name>/*.cpp of the current
# source folder, linking the layers it may use, which must have been made before it. Before the
# library is compiled, check_layers.cmake reads the layer's files and fails the build when one
# includes a header of a layer not in USES; it runs again whenever a file of the layer changes.
# KELVANE_LAYERS lists the layers made so far.
set(KELVANE_CHECK_LAYERS ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)

function(kelvane_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    foreach(used ${arg_USES})
        if(NOT TARGET kelvane_${used})
            message(FATAL_ERROR "Layer ${name} uses ${used}, which is not a layer below it")
        endif()
    endforeach()

    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB_RECURSE checked CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layers/${name}.checked)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -DLAYER=${name}
                "-DUSES=${arg_USES}" -DSTAMP=${stamp} -P ${KELVANE_CHECK_LAYERS}
        DEPENDS ${checked} ${KELVANE_CHECK_LAYERS}
        COMMENT "Checking the includes of layer ${name}"
        VERBATIM)
    # A target of its own, so that the check waits for nothing and every layer's check runs
    # before any of the layer's files is compiled.
    add_custom_target(kelvane_${name}_includes DEPENDS ${stamp})

    add_library(kelvane_${name} STATIC ${sources})
    add_dependencies(kelvane_${name} kelvane_${name}_includes)
    target_include_directories(kelvane_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    list(TRANSFORM arg_USES PREPEND kelvane_ OUTPUT_VARIABLE used_targets)
    target_link_libraries(kelvane_${name} PUBLIC ${used_targets})
    set(KELVANE_LAYERS ${KELVANE_LAYERS} ${name} PARENT_SCOPE)
endfunction()
