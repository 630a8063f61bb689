# lyrn_add_binary_data(<target> HEADER <name.h> NAMESPACE <ns> FILES <file>...)
#
# JUCE's juce_add_binary_data, except that the sources are remade whenever one
# of the files changes (JUCE's own rule depends only on the list of names) and
# that the files may be made by the build itself: every one must exist at
# configure time or be the output of a custom command in the same folder.
# Same generator (juceaide), same header and symbols ("icons/gear.svg" becomes
# <ns>::gear_svg, with namedResourceList and originalFilenames).
function(lyrn_add_binary_data target)
    cmake_parse_arguments(ARG "" "HEADER;NAMESPACE" "FILES" ${ARGN})

    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    file(MAKE_DIRECTORY "${folder}")

    set(files)
    foreach(file IN LISTS ARG_FILES)
        get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND files "${file}")
    endforeach()

    list(LENGTH files count)
    set(outputs "${folder}/${ARG_HEADER}")
    foreach(index RANGE 1 ${count})
        list(APPEND outputs "${folder}/BinaryData${index}.cpp")
    endforeach()

    # Rewritten only when the list changes, so a configure alone remakes nothing.
    string(REPLACE ";" "\n" lines "${files}")
    file(CONFIGURE OUTPUT "${folder}/input_file_list" CONTENT "${lines}\n" @ONLY)

    add_custom_command(OUTPUT ${outputs}
        COMMAND juce::juceaide binarydata "${ARG_NAMESPACE}" "${ARG_HEADER}" "${folder}" "${folder}/input_file_list"
        DEPENDS "${folder}/input_file_list" ${files}
        COMMENT "Embedding ${count} files in ${target}"
        VERBATIM)

    add_library(${target} STATIC ${outputs})
    target_include_directories(${target} INTERFACE "${folder}")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
