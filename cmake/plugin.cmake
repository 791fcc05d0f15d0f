# The two plug-in targets, each built as VST3 and Standalone: four deliverables.
if(NOT VINDREL_BUILD_PLUGINS)
    return()
endif()

include(lto)

file(GLOB VINDREL_PLUGIN_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/Source/Params/*.cpp"
    "${CMAKE_SOURCE_DIR}/Source/ParamSpec/*.cpp"
    "${CMAKE_SOURCE_DIR}/Source/Processor/*.cpp"
    "${CMAKE_SOURCE_DIR}/Source/Presets/*.cpp"
    "${CMAKE_SOURCE_DIR}/Source/Editor/*.cpp")

function(vindrel_add_plugin target)
    # VST3_CATEGORIES is a list of words; JUCE joins them with "|" and puts Fx or
    # Instrument first itself when the list lacks both.
    cmake_parse_arguments(ARG "" "PRODUCT_NAME;PLUGIN_CODE;IS_SYNTH" "VST3_CATEGORIES" ${ARGN})
    if(ARG_IS_SYNTH)
        set(is_synth TRUE)
    else()
        set(is_synth FALSE)
    endif()

    juce_add_plugin(${target}
        PRODUCT_NAME "${ARG_PRODUCT_NAME}"
        COMPANY_NAME "Ostwerk"
        PLUGIN_MANUFACTURER_CODE Ostw
        PLUGIN_CODE ${ARG_PLUGIN_CODE}
        VERSION 0.1.8
        FORMATS VST3 Standalone
        IS_SYNTH ${is_synth}
        NEEDS_MIDI_INPUT TRUE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        VST3_CATEGORIES ${ARG_VST3_CATEGORIES}
        NEEDS_WEB_BROWSER TRUE
        NEEDS_CURL TRUE
        COPY_PLUGIN_AFTER_BUILD FALSE)

    target_sources(${target} PRIVATE ${VINDREL_PLUGIN_SOURCES})
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/Source")
    target_compile_definitions(${target}
        PUBLIC
            JUCE_WEB_BROWSER=1
            JUCE_USE_CURL=1
            JUCE_VST3_CAN_REPLACE_VST2=0
            JUCE_REPORT_APP_USAGE=0
            VINDREL_IS_SYNTH=$<BOOL:${ARG_IS_SYNTH}>
            VINDREL_UPDATE_BASE_URL="${VINDREL_UPDATE_BASE_URL}"
            VINDREL_ACCOUNT_URL="${VINDREL_ACCOUNT_URL}"
            VINDREL_DEV_WEB_FOLDER="${VINDREL_DEV_WEB_FOLDER}")
    target_link_libraries(${target}
        PRIVATE
            vindrel_dsp
            VindrelWebUI
            juce::juce_audio_utils
            juce::juce_dsp
            juce::juce_gui_extra
        PUBLIC
            ${VINDREL_SYSTEM_CODEC_LIBS}
            juce::juce_recommended_config_flags
            vindrel_lto_flags
            juce::juce_recommended_warning_flags)
endfunction()

vindrel_add_plugin(Vindrel
    PRODUCT_NAME "Vindrel" PLUGIN_CODE Vdft IS_SYNTH OFF VST3_CATEGORIES Fx Filter)
vindrel_add_plugin(VindrelSynth
    PRODUCT_NAME "Vindrel Synth" PLUGIN_CODE Vdfs IS_SYNTH ON VST3_CATEGORIES Instrument Synth)

# A program of our own on the effect build's shared code, with its includes and settings:
# the development tool, the engine benchmark and the engine dump.
function(vindrel_add_shared_code_program target source)
    add_executable(${target} "${source}")
    target_link_libraries(${target} PRIVATE Vindrel)
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/Source"
        $<TARGET_PROPERTY:Vindrel,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Vindrel,COMPILE_DEFINITIONS>)
endfunction()
