#include "RegularFileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Descriptor
{
    explicit Descriptor (int d) : fd (d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int fd;
};
} // namespace

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    // Anything else isn't even opened: opening a device can do things of its own.
    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    // Without blocking, as a FIFO may have taken the file's place since; the descriptor's
    // own file is checked again, so what is read is what was checked.
    const Descriptor opened (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (opened.fd < 0 || ::fstat (opened.fd, &info) != 0 || ! S_ISREG (info.st_mode)
        || static_cast<juce::uint64> (info.st_size) > maxBytes)
        return std::nullopt;

    // The size can change while reading; one byte past the bound tells.
    juce::MemoryBlock data (maxBytes + 1);
    size_t total = 0;

    while (total < data.getSize())
    {
        const auto n = ::read (opened.fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);
        if (n == 0)
            break;

        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }

        total += static_cast<size_t> (n);
    }

    if (total > maxBytes)
        return std::nullopt;

    data.setSize (total);
    return data;
}
