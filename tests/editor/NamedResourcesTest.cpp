/*
 * Checks the lookup that turns a resource name into embedded bytes and a size. A table pairs
 * toolbar image names with the data they must return and their pixel dimensions. The other tests
 * pin down the failure result, null with size 0, and the hash arithmetic on which matching rests.
 */
#include "editor/NamedResources.h"

#include "EditorTestSupport.h"

namespace
{
struct ToolbarImage
{
    const char* name;
    const char* data;
    int size;
    int width, height;
};

const ToolbarImage toolbarImages[] = {
    { "btn_header_bg_png", BinaryData::btn_header_bg_png, BinaryData::btn_header_bg_pngSize, 128, 44 },
    { "btn_header_bg_highlight_png", BinaryData::btn_header_bg_highlight_png, BinaryData::btn_header_bg_highlight_pngSize, 128, 44 },
    { "btn_header_bg_l_png", BinaryData::btn_header_bg_l_png, BinaryData::btn_header_bg_l_pngSize, 44, 44 },
    { "btn_header_bg_l_highlight_png", BinaryData::btn_header_bg_l_highlight_png, BinaryData::btn_header_bg_l_highlight_pngSize, 44, 44 },
    { "btn_header_bg_r_png", BinaryData::btn_header_bg_r_png, BinaryData::btn_header_bg_r_pngSize, 42, 44 },
    { "btn_header_bg_r_highlight_png", BinaryData::btn_header_bg_r_highlight_png, BinaryData::btn_header_bg_r_highlight_pngSize, 42, 44 },
    { "icon_prev_png", BinaryData::icon_prev_png, BinaryData::icon_prev_pngSize, 16, 24 },
    { "icon_next_png", BinaryData::icon_next_png, BinaryData::icon_next_pngSize, 16, 24 },
    { "icon_more_png", BinaryData::icon_more_png, BinaryData::icon_more_pngSize, 28, 8 },
    { "dropdown_arrow_png", BinaryData::dropdown_arrow_png, BinaryData::dropdown_arrow_pngSize, 14, 14 },
};
} // namespace

TEST (NamedResources, FindsEveryToolbarImageWithItsBytesAndSize)
{
    for (const auto& expected : toolbarImages)
    {
        SCOPED_TRACE (expected.name);
        // An impossible size, so a lookup that never writes it is noticed.
        int size = -1;
        const char* data = getNamedResource (expected.name, size);
        // Compares addresses, not contents. It asserts so that a failed lookup ends the test
        // before the data is decoded below.
        ASSERT_EQ (data, expected.data);
        EXPECT_EQ (size, expected.size);

        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        EXPECT_EQ (image.getWidth(), expected.width);
        EXPECT_EQ (image.getHeight(), expected.height);
    }
}

TEST (NamedResources, UnknownNamesGiveNullAndZero)
{
    // The file name instead of the resource name, case changes, a panel image
    // (referenced directly, not by name), empty and null names.
    for (const char* name : { "btn_header_bg.png", "Icon_prev_png", "ICON_PREV_PNG", "knob_png",
                              "panel_custom_png", "btn_header_bg_pn", "" , "\xc3\xa9" })
    {
        SCOPED_TRACE (name);
        // Starts non-zero to prove that a failed lookup resets the size itself.
        int size = 77;
        EXPECT_EQ (getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    int size = 77;
    EXPECT_EQ (getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (NamedResources, HashesSignedBytesAndComparesNoText)
{
    // 31 * 'n' + 'g' == 31 * 'o' + 'H': a different name with the same hash
    // finds the same image, since only hashes are compared.
    int size = 0;
    // Both endings hash to 3513: 31 * 110 + 103 and 31 * 111 + 72. A new resource therefore needs
    // a hash that differs from the existing ones, not just a different name.
    EXPECT_EQ (getNamedResource ("btn_header_bg_poH", size), BinaryData::btn_header_bg_png);
    EXPECT_EQ (size, BinaryData::btn_header_bg_pngSize);

    // Bytes above 0x7f count as negative: hash("\xff") is -1, not 255.
    EXPECT_EQ (namedResourceHash ("\xff"), -1);
    // The hash starts from 0 and multiplies by 31 before adding each byte: 31 * 97 + 98 = 3105.
    EXPECT_EQ (namedResourceHash ("ab"), 31 * 'a' + 'b');
}
