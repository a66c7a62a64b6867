#pragma once

// Looks up a toolbar image by resource name (its file name with the dot
// replaced by an underscore, e.g. "btn_header_bg_png"). Returns its PNG bytes
// and sets size to their count; for an unknown, null or empty name returns
// null and sets size to 0. The lookup compares 31-multiplier hashes of the
// name's signed bytes only, never the text itself.
const char* getNamedResource (const char* resourceName, int& size);

// The hash getNamedResource keys its table by.
constexpr int namedResourceHash (const char* name)
{
    unsigned int hash = 0;
    for (; *name != 0; ++name)
        hash = hash * 31u + (unsigned int) (signed char) *name;
    return (int) hash;
}
