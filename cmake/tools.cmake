# Development tool: the page's development-view data and known plug-in states, written by
# the effect build's shared code so that they never drift from the plug-in.
add_executable(vindrel_dev_data "${CMAKE_SOURCE_DIR}/tools/DevData.cpp")
target_link_libraries(vindrel_dev_data PRIVATE Vindrel)
target_include_directories(vindrel_dev_data PRIVATE "${CMAKE_SOURCE_DIR}/Source"
    $<TARGET_PROPERTY:Vindrel,INCLUDE_DIRECTORIES>)
target_compile_definitions(vindrel_dev_data PRIVATE $<TARGET_PROPERTY:Vindrel,COMPILE_DEFINITIONS>)
