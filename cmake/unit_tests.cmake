# Tests of the plug-in's own code, linked against a build's shared code: the very
# objects the deliverables ship. The shared code keeps its JUCE modules private, so
# the tests take their include paths and definitions without compiling them again.
function(vindrel_add_shared_code_tests target shared_code folder)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources} "${CMAKE_SOURCE_DIR}/tests/support/JuceTestMain.cpp")
    target_link_libraries(${target} PRIVATE ${shared_code} GTest::gtest)
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/Source" "${CMAKE_SOURCE_DIR}/tests"
        $<TARGET_PROPERTY:${shared_code},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${shared_code},COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${shared_code},COMPILE_OPTIONS>)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
        PROPERTIES LABELS unit ENVIRONMENT "VINDREL_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

vindrel_add_shared_code_tests(vindrel_unit_tests Vindrel unit)
vindrel_add_shared_code_tests(vindrel_synth_unit_tests VindrelSynth unit_synth)
