// Writes the fixture numerical table block as one gzip stream.
#include "tools/tablefixture/FixtureTables.h"

#include <zlib.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: qx_tablefixture <output.gz>\n");
        return 2;
    }

    const auto content = tablefixture::buildContent();

    gzFile out = gzopen (argv[1], "wb9");
    if (out == nullptr)
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // gzwrite reports the uncompressed byte count, hence the comparison with content.size().
    // gzclose flushes what is still buffered, so its result matters as much, and it runs even
    // after a failed write.
    const auto written = gzwrite (out, content.data(), (unsigned) content.size());
    const auto closed = gzclose (out);
    if (written != (int) content.size() || closed != Z_OK)
    {
        std::fprintf (stderr, "writing %s failed\n", argv[1]);
        // Removes the partial file so a later step cannot pick it up.
        std::remove (argv[1]);
        return 1;
    }
    return 0;
}
