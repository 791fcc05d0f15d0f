# Development tool: the page's development-view data and known plug-in states, written by
# the effect build's shared code so that they never drift from the plug-in.
vindrel_add_shared_code_program(vindrel_dev_data "${CMAKE_SOURCE_DIR}/tools/DevData.cpp")
