# Host tests: load the built .vst3 bundles through JUCE's own VST3 hosting.
function(vindrel_add_host_tests target)
    cmake_parse_arguments(ARG "RUN_SERIAL" "" "SOURCES" ${ARGN})
    add_executable(${target} ${ARG_SOURCES} "${CMAKE_SOURCE_DIR}/tests/support/JuceTestMain.cpp"
        "${CMAKE_SOURCE_DIR}/tests/host/XErrorHandler.cpp")
    target_link_libraries(${target} PRIVATE
        GTest::gtest
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        ${VINDREL_SYSTEM_CODEC_LIBS}
        X11)
    target_compile_definitions(${target} PRIVATE
        JUCE_PLUGINHOST_VST3=1 JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0 JUCE_STANDALONE_APPLICATION=1
        VINDREL_EFFECT_VST3="$<TARGET_FILE_DIR:Vindrel_VST3>/../../../Vindrel.vst3"
        VINDREL_SYNTH_VST3="$<TARGET_FILE_DIR:VindrelSynth_VST3>/../../../Vindrel Synth.vst3")
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    add_dependencies(${target} Vindrel_VST3 VindrelSynth_VST3)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS host RUN_SERIAL ${ARG_RUN_SERIAL})
endfunction()

file(GLOB VINDREL_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/host/*.cpp")
list(FILTER VINDREL_HOST_TEST_SOURCES EXCLUDE REGEX "/(Editor[^/]*|XErrorHandler)\\.cpp$")
vindrel_add_host_tests(vindrel_host_tests SOURCES ${VINDREL_HOST_TEST_SOURCES})

# The editor opens a web view whose browser process competes for the machine; with the
# host's event loop and the plug-in's sharing one thread, these run alone.
file(GLOB VINDREL_EDITOR_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/host/Editor*.cpp")
vindrel_add_host_tests(vindrel_editor_host_tests RUN_SERIAL SOURCES ${VINDREL_EDITOR_HOST_TEST_SOURCES})
# And all of them in one process, as a host lives with editors and instances coming and going.
add_test(NAME editor_host_tests_in_one_process COMMAND vindrel_editor_host_tests)
set_tests_properties(editor_host_tests_in_one_process PROPERTIES LABELS host RUN_SERIAL TRUE TIMEOUT 900)

foreach(target Vindrel VindrelSynth)
    add_test(NAME standalone_starts_${target}
        COMMAND "${CMAKE_SOURCE_DIR}/tests/host/standalone_starts.sh" "$<TARGET_FILE:${target}_Standalone>")
    set_tests_properties(standalone_starts_${target} PROPERTIES LABELS host)
endforeach()
