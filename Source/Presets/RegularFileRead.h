#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The bytes of a file that is a regular file once links are followed and holds at most
// maxBytes; nothing for anything else (a folder, a FIFO, a device, a socket, a larger
// file, or one that can't be read). Never blocks on what it finds in the file's place,
// and never reads more than maxBytes + 1 bytes.
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes);
