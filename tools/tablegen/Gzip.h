#pragma once

#include <vector>

namespace tabledesign
{
// One gzip member (RFC 1952) of `data`, with no name and a zero time stamp, so
// the same input always gives the same bytes.
std::vector<unsigned char> gzipCompress (const std::vector<unsigned char>& data);
} // namespace tabledesign
