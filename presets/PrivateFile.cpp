#include "presets/PrivateFile.h"

#if JUCE_WINDOWS

bool PrivateFile::readOwnedRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    // The temporary folder is private to the user on Windows.
    if (file.isSymbolicLink() || ! file.existsAsFile() || file.getSize() > maxBytes)
        return false;

    juce::MemoryBlock read;
    if (! file.loadFileAsData (read) || (juce::int64) read.getSize() > maxBytes)
        return false;

    data.swapWith (read);
    return true;
}

bool PrivateFile::replaceWithText (const juce::File& file, const juce::String& text)
{
    // Replacing moves the new file over the old name; a folder there is never
    // replaced (ReplaceFile's handling of one is not to be relied on).
    if (file.isDirectory())
        return false;

    juce::TemporaryFile temporary (file);
    return temporary.getFile().replaceWithText (text, false, false, nullptr)
        && temporary.overwriteTargetFileWithTemporary();
}

#else

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;
                return false;
            }

            data += written;
            size -= (size_t) written;
        }

        return true;
    }
}

bool PrivateFile::readOwnedRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& result)
{
    // O_NOFOLLOW refuses a link; the checks run on the opened descriptor, so the
    // file cannot be swapped between the check and the read.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    struct stat info {};
    bool ok = ::fstat (fd, &info) == 0
           && S_ISREG (info.st_mode)
           && info.st_uid == ::geteuid()
           && (juce::int64) info.st_size <= maxBytes;

    juce::MemoryBlock data;
    if (ok)
    {
        // Read one byte past the limit to notice a file that grew after fstat.
        data.setSize ((size_t) maxBytes + 1);
        size_t total = 0;

        for (;;)
        {
            const auto got = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                ok = got == 0;
                break;
            }

            total += (size_t) got;
            if (total == data.getSize())
                break;
        }

        ok = ok && (juce::int64) total <= maxBytes;
        data.setSize (total);
    }

    ::close (fd);

    if (ok)
        result.swapWith (data);

    return ok;
}

bool PrivateFile::replaceWithText (const juce::File& file, const juce::String& text)
{
    const auto temporary = file.getSiblingFile (file.getFileNameWithoutExtension() + "-"
                                                + juce::String::toHexString (juce::Random().nextInt64())
                                                + ".tmp");
    const auto tempPath = temporary.getFullPathName();

    // O_EXCL with O_NOFOLLOW: never write through a name someone else prepared.
    const int fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    const auto utf8 = text.toUTF8();
    const bool written = writeAll (fd, utf8.getAddress(), utf8.sizeInBytes() - 1);
    const bool closed = ::close (fd) == 0;

    // rename replaces a link at the target rather than following it.
    if (written && closed && ::rename (tempPath.toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0)
        return true;

    ::unlink (tempPath.toRawUTF8());
    return false;
}

#endif
