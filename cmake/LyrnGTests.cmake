# lyrn_gtests(<target> [NAME <suffix>] [TEST_FILTER <gtest filter>] [PROPERTIES <property> <value>...])
#
# Registers a GoogleTest program's tests with ctest: on Linux one ctest test per
# test (gtest_discover_tests). The Windows build's programs run under wine, where
# a start costs about half a second: paid per test it was most of that stage's
# time, so there each program runs whole, once per call, as the test
# <target>[.<suffix>]. Its output names any test that failed.
function(lyrn_gtests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;TEST_FILTER" "PROPERTIES")
    if(NOT CMAKE_CROSSCOMPILING)
        set(filter)
        if(DEFINED arg_TEST_FILTER)
            set(filter TEST_FILTER "${arg_TEST_FILTER}")
        endif()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${filter} PROPERTIES ${arg_PROPERTIES})
        return()
    endif()

    set(name ${target})
    if(DEFINED arg_NAME)
        string(APPEND name ".${arg_NAME}")
    endif()
    set(filter)
    if(DEFINED arg_TEST_FILTER)
        set(filter "--gtest_filter=${arg_TEST_FILTER}")
    endif()
    add_test(NAME ${name} COMMAND ${target} ${filter})
    if(arg_PROPERTIES)
        set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
    endif()
endfunction()
