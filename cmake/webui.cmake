# The page's 13 files, embedded into every deliverable in a fixed order. The interface
# module is bundled from WebUI/src and the framework's two front-end files are copied from
# the JUCE tree, both into WebUI/ so that the development folder serves the same page.
if(NOT VINDREL_BUILD_PLUGINS)
    return()
endif()

set(VINDREL_WEBUI_DIR "${CMAKE_SOURCE_DIR}/WebUI")
set(VINDREL_DEV_WEB_FOLDER "" CACHE PATH
    "Development web folder read before the embedded page files (empty: none; release builds and CI leave it empty)")

find_program(VINDREL_NODE node REQUIRED)

set(_juce_js "${VINDREL_JUCE_DIR}/modules/juce_gui_extra/native/javascript")
set(_juce_js_files "${VINDREL_WEBUI_DIR}/juce/check_native_interop.js" "${VINDREL_WEBUI_DIR}/juce/index.js")
add_custom_command(OUTPUT ${_juce_js_files}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${VINDREL_WEBUI_DIR}/juce"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${_juce_js}/check_native_interop.js" "${_juce_js}/index.js"
            "${VINDREL_WEBUI_DIR}/juce/"
    DEPENDS "${_juce_js}/check_native_interop.js" "${_juce_js}/index.js"
    COMMENT "Copying the framework's front-end files")

file(GLOB _ui_sources CONFIGURE_DEPENDS "${VINDREL_WEBUI_DIR}/src/*.js")
add_custom_command(OUTPUT "${VINDREL_WEBUI_DIR}/ui.js"
    COMMAND "${VINDREL_NODE}" "${VINDREL_WEBUI_DIR}/build.mjs" --out "${VINDREL_WEBUI_DIR}/ui.js"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    DEPENDS "${VINDREL_WEBUI_DIR}/build.mjs" ${_ui_sources}
    COMMENT "Bundling the page's interface module")

# Table order; the resource names follow from the file names.
set(VINDREL_WEBUI_FILES
    "${VINDREL_WEBUI_DIR}/zanto-ui.css"
    "${VINDREL_WEBUI_DIR}/fonts/digital-7.ttf"
    "${VINDREL_WEBUI_DIR}/img/background.jpg"
    "${VINDREL_WEBUI_DIR}/img/knob.png"
    "${VINDREL_WEBUI_DIR}/img/logo.png"
    "${VINDREL_WEBUI_DIR}/img/plate.png"
    "${VINDREL_WEBUI_DIR}/img/screw.png"
    "${VINDREL_WEBUI_DIR}/index.html"
    "${VINDREL_WEBUI_DIR}/juce-bridge.js"
    "${VINDREL_WEBUI_DIR}/juce/check_native_interop.js"
    "${VINDREL_WEBUI_DIR}/juce/index.js"
    "${VINDREL_WEBUI_DIR}/style.css"
    "${VINDREL_WEBUI_DIR}/ui.js")

juce_add_binary_data(VindrelWebUI NAMESPACE BinaryData HEADER_NAME BinaryData.h SOURCES ${VINDREL_WEBUI_FILES})
# Each module keeps its page to itself, also when a host loads both builds.
set_target_properties(VindrelWebUI PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
