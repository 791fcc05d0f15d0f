# Test programs, run through CTest. Each folder of tests/ is one program.
find_package(GTest REQUIRED)
include(GoogleTest)

# DSP units alone: juce_core and GoogleTest, no GUI modules.
file(GLOB VINDREL_DSP_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/dsp/*.cpp")
if(VINDREL_DSP_TEST_SOURCES)
    add_executable(vindrel_dsp_tests ${VINDREL_DSP_TEST_SOURCES})
    vindrel_link_core_only(vindrel_dsp_tests)
    target_link_libraries(vindrel_dsp_tests PRIVATE GTest::gtest_main)
    target_include_directories(vindrel_dsp_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    gtest_discover_tests(vindrel_dsp_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS dsp)
endif()

if(VINDREL_BUILD_PLUGINS)
    include(unit_tests)
    include(host_tests)
endif()
