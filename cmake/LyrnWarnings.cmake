# Warnings for the project's own code.
add_library(lyrn_warnings INTERFACE)
target_compile_options(lyrn_warnings INTERFACE
    -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual
    -Wno-unused-parameter -Wno-missing-field-initializers)
# Shadowed locals: gcc and clang name the same check differently.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(lyrn_warnings INTERFACE -Wshadow-uncaptured-local)
else()
    target_compile_options(lyrn_warnings INTERFACE -Wshadow=local)
endif()

# Every project library: the repository root is the include root.
function(lyrn_add_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC lyrn_juce PRIVATE lyrn_warnings)
endfunction()
