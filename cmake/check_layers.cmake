# Fails when a file of one layer includes a header of a layer it may not use.
#   cmake -DROOT=<folder of the layer folders> -DLAYER=<name> "-DUSES=<layer>;..." \
#         [-DSTAMP=<file written when the check passes>] -P check_layers.cmake
# Every subfolder of ROOT counts as a layer, so that an include of a folder that has no
# library (the Qt shell) or of one added later is caught as well. The linker alone would not
# catch an upward call: all layers end up in the same executables.
cmake_minimum_required(VERSION 3.25)

foreach(var ROOT LAYER)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_layers.cmake needs -D${var}=...")
    endif()
endforeach()

file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
set(layers "")
foreach(folder ${folders})
    if(IS_DIRECTORY ${ROOT}/${folder})
        list(APPEND layers ${folder})
    endif()
endforeach()

if(USES)
    string(REPLACE ";" ", " allowed "${USES}")
    set(allowed "${LAYER} may use ${allowed}")
else()
    set(allowed "${LAYER} may use no other layer")
endif()

get_filename_component(shown_from ${ROOT} DIRECTORY)
file(GLOB_RECURSE files ${ROOT}/${LAYER}/*.cpp ${ROOT}/${LAYER}/*.h)
list(SORT files)
set(faults "")
foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
        # A path from ROOT, or one that climbs out of the layer's folder with "../".
        if(NOT line MATCHES "\"((\\.\\./)*)([^/\"]+)/([^\"]*)\"")
            continue()
        endif()
        set(folder ${CMAKE_MATCH_3})
        set(header ${CMAKE_MATCH_3}/${CMAKE_MATCH_4})
        if(folder STREQUAL LAYER OR NOT folder IN_LIST layers OR folder IN_LIST USES)
            continue()
        endif()
        file(RELATIVE_PATH shown ${shown_from} ${file})
        list(APPEND faults "${shown} includes ${header}: ${allowed}")
    endforeach()
endforeach()

if(faults)
    # One line each, as a compiler would print them (an error message would be wrapped).
    foreach(fault ${faults})
        message(NOTICE "${fault}")
    endforeach()
    message(FATAL_ERROR "A layer includes a header of a layer it may not use (src/README.md "
                        "lists what each layer may use).")
endif()
if(STAMP)
    file(TOUCH ${STAMP})
endif()
