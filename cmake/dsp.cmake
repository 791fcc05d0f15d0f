# The DSP units: plain structures over juce_core only, compiled into every consumer
# (the plug-ins, the DSP tests and the benchmark) so they build without the GUI modules.
file(GLOB VINDREL_DSP_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/Source/DSP/*.cpp")
add_library(vindrel_dsp INTERFACE)
target_sources(vindrel_dsp INTERFACE ${VINDREL_DSP_SOURCES})
target_include_directories(vindrel_dsp INTERFACE "${CMAKE_SOURCE_DIR}/Source")

# A console-side juce_core for programs that use only the DSP units.
function(vindrel_link_core_only target)
    target_link_libraries(${target} PRIVATE vindrel_dsp juce::juce_core
        juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
    target_compile_definitions(${target} PRIVATE
        JUCE_STANDALONE_APPLICATION=1 JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0
        JUCE_MODAL_LOOPS_PERMITTED=0)
endfunction()
