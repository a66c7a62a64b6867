// qx-skin: renders the editor's images into PNG files.
//
//   qx-skin <output folder> <file name>...
//
// Each file name selects one image of the table below; the build passes the
// list of files it embeds, so that list is kept in one place (CMakeLists.txt).

#include "ControlArt.h"
#include "PanelArt.h"
#include "SkinCommon.h"
#include "SkinGeometry.h"
#include "ToolbarArt.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <map>

namespace
{
using Renderer = std::function<juce::Image()>;

juce::Image renderPanel()
{
    // Two pixels per panel unit: 1900 x 526 is 950 x 263 doubled, so the size and the scale below
    // must change together.
    auto image = skin::makeImage (1900, 526);
    skin::drawScaled (image, 2.0f, [] (juce::Graphics& g) { skin::drawPanel (g); });
    return image;
}

juce::Image renderMeterOff()
{
    auto image = skin::makeImage (324, 156);
    skin::drawScaled (image, 2.0f, [] (juce::Graphics& g) {
        // drawMeterFace paints at the window's place on the panel, so this shift brings the
        // window's corner to the image origin. It is added after the scale and therefore counts in
        // panel units, not pixels.
        g.addTransform (juce::AffineTransform::translation (-skin::geometry::meterWindow.getPosition()));
        skin::drawMeterFace (g, false);
    });
    return image;
}

juce::Image renderNeedles (float scale, bool lit)
{
    // Scale 2 gives frames of 284 x 102 pixels, scale 1 gives 142 x 51.
    const int w = juce::roundToInt (142.0f * scale), h = juce::roundToInt (51.0f * scale);
    return skin::renderStrip (w, h, 105, scale, [lit] (juce::Graphics& g, int frame) {
        // Dividing by 104, the last of 105 indices, makes the strip reach both stops: frame 0 is
        // 0, frame 52 is 0.5 and frame 104 is exactly 1.
        skin::drawNeedleFrame (g, (float) frame / 104.0f, lit);
    });
}

juce::Image renderTube (bool lit)
{
    auto image = skin::makeImage (430, 184);
    juce::Graphics g (image);
    // No scaling here: the pixel size itself goes to drawTube as its drawing size.
    skin::drawTube (g, 430.0f, 184.0f, lit);
    return image;
}

juce::Image renderLogo()
{
    auto image = skin::makeImage (2063, 688);
    juce::Graphics g (image);
    // drawLogo adds its own scale from this size, so the context is passed in plain pixels.
    skin::drawLogo (g, 2063.0f, 688.0f);
    return image;
}

const std::map<juce::String, Renderer>& renderers()
{
    using skin::ButtonPiece;
    // Built on the first call and kept for the whole run. The keys double as output file names,
    // and nothing is drawn until a Renderer is called.
    static const std::map<juce::String, Renderer> table {
        { "panel_custom.png", renderPanel },
        { "logo.png", renderLogo },
        { "knob.png", [] { return skin::renderStrip (168, 168, 103, 2.0f, [] (juce::Graphics& g, int f) {
              // 103 frames span the sweep with both ends included: frame 51 is value 0.5, frame
              // 102 is 1.
              skin::drawKnobFrame (g, skin::geometry::knobAngle ((float) f / 102.0f)); }); } },
        { "meter.png", [] { return skin::renderStrip (168, 168, 3, 2.0f, [] (juce::Graphics& g, int f) {
              skin::drawMeterSwitchFrame (g, f); }); } },
        { "mode.png", [] { return skin::renderStrip (112, 112, 2, 2.0f, [] (juce::Graphics& g, int f) {
              // Frame 0 shows the toggle down, frame 1 up.
              skin::drawToggleFrame (g, f == 1); }); } },
        { "power.png", [] { return skin::renderStrip (112, 112, 2, 2.0f, [] (juce::Graphics& g, int f) {
              skin::drawToggleFrame (g, f == 1); }); } },
        { "meter_off.png", renderMeterOff },
        { "needle_on.png", [] { return renderNeedles (2.0f, true); } },
        { "needle_off.png", [] { return renderNeedles (2.0f, false); } },
        { "needle_on_1x.png", [] { return renderNeedles (1.0f, true); } },
        { "needle_off_1x.png", [] { return renderNeedles (1.0f, false); } },
        { "tube_dark.png", [] { return renderTube (false); } },
        { "tube_lit.png", [] { return renderTube (true); } },
        { "btn_header_bg.png", [] { return skin::renderButtonPiece (ButtonPiece::middle, false); } },
        { "btn_header_bg_highlight.png", [] { return skin::renderButtonPiece (ButtonPiece::middle, true); } },
        { "btn_header_bg_l.png", [] { return skin::renderButtonPiece (ButtonPiece::left, false); } },
        { "btn_header_bg_l_highlight.png", [] { return skin::renderButtonPiece (ButtonPiece::left, true); } },
        { "btn_header_bg_r.png", [] { return skin::renderButtonPiece (ButtonPiece::right, false); } },
        { "btn_header_bg_r_highlight.png", [] { return skin::renderButtonPiece (ButtonPiece::right, true); } },
        { "icon_prev.png", [] { return skin::renderChevron (true); } },
        { "icon_next.png", [] { return skin::renderChevron (false); } },
        { "icon_more.png", skin::renderMoreIcon },
        { "dropdown_arrow.png", skin::renderDropdownArrow },
    };
    return table;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Encoding to memory first lets the result be compared with the old file, and a failed encode
    // leaves that file as it was.
    juce::MemoryOutputStream data;
    if (! juce::PNGImageFormat().writeImageToStream (image, data))
        return false;

    // Leave an identical file untouched so that the embedding step stays cached.
    if (file.existsAsFile() && file.getSize() == (juce::int64) data.getDataSize())
    {
        juce::MemoryBlock old;
        // If the old file can't be read, or differs, control falls through to the write.
        if (file.loadFileAsData (old) && old == data.getMemoryBlock())
            return true;
    }

    return file.replaceWithData (data.getData(), data.getDataSize());
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc < 3)
    {
        std::cerr << "usage: qx-skin <output folder> <file name>...\n";
        return 2;
    }

    // Checked before any drawing, since JUCE would quietly substitute another typeface.
    if (! skin::labelFontInstalled())
    {
        std::cerr << "qx-skin: the font \"Liberation Sans\" is not installed (run scripts/setup.sh)\n";
        return 1;
    }

    // An absolute argument is used as it is; a relative one is resolved against the working
    // directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
    {
        std::cerr << "qx-skin: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // The first unknown name or failed write ends the run; images written before it stay in the
    // folder.
    for (int i = 2; i < argc; ++i)
    {
        const juce::String name (argv[i]);
        const auto found = renderers().find (name);

        if (found == renderers().end())
        {
            std::cerr << "qx-skin: no image is called " << name << "\n";
            return 1;
        }

        if (! writePng (found->second(), folder.getChildFile (name)))
        {
            std::cerr << "qx-skin: cannot write " << name << "\n";
            return 1;
        }
    }

    return 0;
}
