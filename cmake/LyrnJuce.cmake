# JUCE is compiled once, into the static library lyrn_juce, which the
# plug-ins, tools and tests all link. Its include paths and definitions are
# re-exported so that linking lyrn_juce is all a target needs.

find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

add_library(lyrn_juce STATIC)

target_link_libraries(lyrn_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
        juce_vst2_sdk
    PUBLIC
        juce::juce_recommended_config_flags
        ZLIB::ZLIB PNG::PNG JPEG::JPEG)

target_compile_definitions(lyrn_juce
    PUBLIC
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_LAME_AUDIO_FORMAT=0
        JUCE_JACK=0
        JUCE_ALSA=1
        JUCE_USE_XRANDR=1
        JUCE_USE_XINERAMA=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=1
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Re-export what the module interface targets gave us privately.
target_include_directories(lyrn_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:lyrn_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(lyrn_juce INTERFACE
    $<TARGET_PROPERTY:lyrn_juce,COMPILE_DEFINITIONS>)
set_target_properties(lyrn_juce PROPERTIES UNITY_BUILD OFF)

# JUCE's own sources compile without our warning set.
target_compile_options(lyrn_juce PRIVATE -w)

# Under AddressSanitizer, JUCE's windowing, drawing and plug-in hosting modules
# compile uninstrumented: they read no outside bytes of ours, and
# instrumenting them cost the sanitizer tree most of its JUCE build (the tests
# spend their time in our own code and run no faster either way). The heap
# stays the sanitizer's, so our own (instrumented) code is checked as before
# when it writes into JUCE's blocks.
# The modules that parse what a user or a host hands us (streams, XML, value
# trees, audio files, MIDI) and the DSP the audio thread runs stay
# instrumented, for the fuzz targets and the real-time tests.
if(LYRN_SANITIZERS MATCHES "address")
    foreach(module IN ITEMS juce_graphics/juce_graphics juce_gui_basics/juce_gui_basics
                            juce_gui_extra/juce_gui_extra juce_audio_devices/juce_audio_devices
                            juce_audio_processors/juce_audio_processors
                            juce_audio_processors/juce_audio_processors_ara
                            juce_audio_processors/juce_audio_processors_lv2_libs
                            juce_audio_utils/juce_audio_utils)
        set_property(SOURCE "${JUCE_MODULES_DIR}/${module}.cpp" APPEND PROPERTY
                     COMPILE_OPTIONS -fno-sanitize=address,undefined)
    endforeach()
endif()
