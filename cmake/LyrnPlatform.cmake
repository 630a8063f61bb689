# Platform seams: a service's header is shared and each platform has one
# source of its own, named <Service>Linux.cpp or <Service>Windows.cpp.
# lyrn_platform_sources(<list variable>) drops the other platforms' sources
# from a globbed list.
function(lyrn_platform_sources list_var)
    set(sources ${${list_var}})
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "Linux(Test)?\\.cpp$")
    else()
        list(FILTER sources EXCLUDE REGEX "Windows(Test)?\\.cpp$")
    endif()
    set(${list_var} ${sources} PARENT_SCOPE)
endfunction()
