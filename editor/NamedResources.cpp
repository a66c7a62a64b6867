/*
 * Serves the toolbar images from a constant table that pairs the hash of each name with the
 * embedded bytes and their size, scanned from the top on every call.
 */
#include "editor/NamedResources.h"

#include <BinaryData.h>

namespace
{
struct NamedResource
{
    int hash;
    const char* data;
    int size;
};

// The symbol is both turned into text for the hash and used as the BinaryData identifier, so name
// and image cannot drift apart.
#define QX_TOOLBAR_IMAGE(symbol) { namedResourceHash (#symbol), BinaryData::symbol, BinaryData::symbol##Size }

// The toolbar set; the panel images are referenced directly by the editor.
const NamedResource toolbarImages[] = {
    QX_TOOLBAR_IMAGE (btn_header_bg_png),
    QX_TOOLBAR_IMAGE (btn_header_bg_highlight_png),
    QX_TOOLBAR_IMAGE (btn_header_bg_l_png),
    QX_TOOLBAR_IMAGE (btn_header_bg_l_highlight_png),
    QX_TOOLBAR_IMAGE (btn_header_bg_r_png),
    QX_TOOLBAR_IMAGE (btn_header_bg_r_highlight_png),
    QX_TOOLBAR_IMAGE (icon_prev_png),
    QX_TOOLBAR_IMAGE (icon_next_png),
    QX_TOOLBAR_IMAGE (icon_more_png),
    QX_TOOLBAR_IMAGE (dropdown_arrow_png),
};

#undef QX_TOOLBAR_IMAGE
} // namespace

const char* getNamedResource (const char* resourceName, int& size)
{
    // Cleared first so that every failing return leaves it at 0.
    size = 0;

    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    const int hash = namedResourceHash (resourceName);

    for (const auto& entry : toolbarImages)
    {
        // The first equal hash wins, so no two table names may share one.
        if (entry.hash == hash)
        {
            size = entry.size;
            return entry.data;
        }
    }

    return nullptr;
}
