# Fails when a GUI or browser source (gui_lib/, editor/, browser/) includes an
# engine header or calls the processor's DSP getters: they reach the instance
# only through the models the processor owns. Run as a test:
# cmake -DROOT=<source folder> -P LyrnGuiIncludeCheck.cmake
file(GLOB_RECURSE gui_files "${ROOT}/gui_lib/*" "${ROOT}/editor/*" "${ROOT}/browser/*")
set(dsp_getters "getLayerSynthesiser|getPhaser|getChorus|getEnsemble1|getEnsemble2|getReverb|getWarmth|getWaveshaper")
set(offending)
set(checked 0)
foreach(file IN LISTS gui_files)
    if(NOT file MATCHES "\\.(h|hpp|cpp|inl)$")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\./)*engine/")
    file(STRINGS "${file}" calls REGEX "(${dsp_getters})[ \t]*\\(")
    foreach(line IN LISTS lines calls)
        list(APPEND offending "${file}: ${line}")
    endforeach()
endforeach()
if(offending)
    list(JOIN offending "\n" offending)
    message(FATAL_ERROR "GUI files reach the engine:\n${offending}")
endif()
message(STATUS "${checked} GUI and browser files include no engine header and call no DSP getter")
