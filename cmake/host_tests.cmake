# Host tests: load the built .vst3 bundles through JUCE's own VST3 hosting.
file(GLOB VINDREL_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/host/*.cpp")
if(VINDREL_HOST_TEST_SOURCES)
    add_executable(vindrel_host_tests ${VINDREL_HOST_TEST_SOURCES} "${CMAKE_SOURCE_DIR}/tests/support/JuceTestMain.cpp")
    target_link_libraries(vindrel_host_tests PRIVATE
        GTest::gtest
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        ${VINDREL_SYSTEM_CODEC_LIBS})
    target_compile_definitions(vindrel_host_tests PRIVATE
        JUCE_PLUGINHOST_VST3=1 JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0 JUCE_STANDALONE_APPLICATION=1
        VINDREL_EFFECT_VST3="$<TARGET_FILE_DIR:Vindrel_VST3>/../../../Vindrel.vst3"
        VINDREL_SYNTH_VST3="$<TARGET_FILE_DIR:VindrelSynth_VST3>/../../../Vindrel Synth.vst3")
    target_include_directories(vindrel_host_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    add_dependencies(vindrel_host_tests Vindrel_VST3 VindrelSynth_VST3)
    gtest_discover_tests(vindrel_host_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS host)
endif()

foreach(target Vindrel VindrelSynth)
    add_test(NAME standalone_starts_${target}
        COMMAND "${CMAKE_SOURCE_DIR}/tests/host/standalone_starts.sh" "$<TARGET_FILE:${target}_Standalone>")
    set_tests_properties(standalone_starts_${target} PROPERTIES LABELS host)
endforeach()
