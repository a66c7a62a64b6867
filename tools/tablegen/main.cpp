// Writes the gzip-compressed numerical table block of "Original Match" to the
// file named on the command line.
#include "tools/tablegen/Gzip.h"
#include "tools/tablegen/TableBlock.h"

#include <cstdio>
#include <exception>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output.bin.gz>\n", argv[0]);
        return 2;
    }
    try
    {
        // Both buffers are complete before the file is opened, because mode wb truncates: an
        // exception from either call leaves an existing output file untouched.
        const auto content = tabledesign::buildContent();
        const auto compressed = tabledesign::gzipCompress (content);
        std::FILE* f = std::fopen (argv[1], "wb");
        // The null test comes first so that fwrite never gets a null stream. A count below the
        // buffer size is handled like a failed open, which is why the branch tests f again before
        // closing it.
        if (f == nullptr || std::fwrite (compressed.data(), 1, compressed.size(), f) != compressed.size())
        {
            std::fprintf (stderr, "cannot write %s\n", argv[1]);
            if (f != nullptr)
                std::fclose (f);
            return 1;
        }
        std::fclose (f);
        std::printf ("numerical tables: %zu bytes inflated, %zu compressed\n", content.size(), compressed.size());
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "table generation failed: %s\n", e.what());
        return 1;
    }
}
