# JUCE comes from the source tree that scripts/setup.sh unpacks into the cache folder.
set(VINDREL_JUCE_DIR "${CMAKE_SOURCE_DIR}/.cache/juce-8.0.6" CACHE PATH "JUCE source tree")
if(NOT EXISTS "${VINDREL_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE not found in ${VINDREL_JUCE_DIR}: run scripts/setup.sh first")
endif()
add_subdirectory("${VINDREL_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# Debian's JUCE links the system codecs instead of the bundled copies.
set(VINDREL_SYSTEM_CODEC_LIBS FLAC vorbisenc vorbisfile vorbis ogg)
