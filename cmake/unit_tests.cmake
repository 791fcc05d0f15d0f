# Tests of the plug-in's own code, linked against the effect build's shared code:
# the very objects the deliverables ship.
file(GLOB VINDREL_UNIT_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/unit/*.cpp")
if(VINDREL_UNIT_TEST_SOURCES)
    add_executable(vindrel_unit_tests ${VINDREL_UNIT_TEST_SOURCES} "${CMAKE_SOURCE_DIR}/tests/support/JuceTestMain.cpp")
    target_link_libraries(vindrel_unit_tests PRIVATE Vindrel GTest::gtest)
    # The shared code keeps its JUCE modules private; take their include paths and
    # definitions without compiling the modules a second time.
    target_include_directories(vindrel_unit_tests PRIVATE "${CMAKE_SOURCE_DIR}/Source" "${CMAKE_SOURCE_DIR}/tests"
        $<TARGET_PROPERTY:Vindrel,INCLUDE_DIRECTORIES>)
    target_compile_definitions(vindrel_unit_tests PRIVATE $<TARGET_PROPERTY:Vindrel,COMPILE_DEFINITIONS>)
    target_compile_options(vindrel_unit_tests PRIVATE $<TARGET_PROPERTY:Vindrel,COMPILE_OPTIONS>)
    gtest_discover_tests(vindrel_unit_tests DISCOVERY_TIMEOUT 120
        PROPERTIES LABELS unit ENVIRONMENT "VINDREL_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endif()

# The same kind of tests on the synth build's shared code.
file(GLOB VINDREL_SYNTH_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/unit_synth/*.cpp")
if(VINDREL_SYNTH_TEST_SOURCES)
    add_executable(vindrel_synth_unit_tests ${VINDREL_SYNTH_TEST_SOURCES} "${CMAKE_SOURCE_DIR}/tests/support/JuceTestMain.cpp")
    target_link_libraries(vindrel_synth_unit_tests PRIVATE VindrelSynth GTest::gtest)
    target_include_directories(vindrel_synth_unit_tests PRIVATE "${CMAKE_SOURCE_DIR}/Source" "${CMAKE_SOURCE_DIR}/tests"
        $<TARGET_PROPERTY:VindrelSynth,INCLUDE_DIRECTORIES>)
    target_compile_definitions(vindrel_synth_unit_tests PRIVATE $<TARGET_PROPERTY:VindrelSynth,COMPILE_DEFINITIONS>)
    target_compile_options(vindrel_synth_unit_tests PRIVATE $<TARGET_PROPERTY:VindrelSynth,COMPILE_OPTIONS>)
    gtest_discover_tests(vindrel_synth_unit_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS unit)
endif()
