/*
 * Compresses a byte buffer into one gzip stream with a single zlib deflate call.
 */
#include "tools/tablegen/Gzip.h"

#include <stdexcept>
#include <zlib.h>

namespace tabledesign
{
std::vector<unsigned char> gzipCompress (const std::vector<unsigned char>& data)
{
    z_stream z {};
    // windowBits 15 + 16 asks zlib for a gzip wrapper with an empty header.
    if (deflateInit2 (&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error ("deflateInit2 failed");
    // deflateBound needs the initialised stream, and its worst-case size is what lets one Z_FINISH
    // call complete.
    std::vector<unsigned char> out (deflateBound (&z, (uLong) data.size()) + 64);
    z.next_in = const_cast<Bytef*> (data.data());
    z.avail_in = (uInt) data.size();
    z.next_out = out.data();
    z.avail_out = (uInt) out.size();
    const int result = deflate (&z, Z_FINISH);
    const auto written = out.size() - z.avail_out;
    // Ends the stream before the result is checked, so the throw below does not leak zlib's state.
    deflateEnd (&z);
    if (result != Z_STREAM_END)
        throw std::runtime_error ("deflate did not finish");
    out.resize (written);
    return out;
}
} // namespace tabledesign
