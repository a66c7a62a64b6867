// qx-bench-editor: times a full paint of the editor at 950 and 1900 pixels wide
// against a baseline measured in the same run (one blit of the panel image at
// the same size), and prints the ratios.
//
//   qx-bench-editor                      run the benchmark
//   qx-bench-editor --snapshot FILE W [off]
//                                        write a PNG of the editor W pixels wide
//                                        (with "off": power switched off)

#include "editor/Editor.h"
#include "processor/Processor.h"

#include <BinaryData.h>

#include <chrono>
#include <iostream>

namespace
{
template <typename Fn>
double medianMicroseconds (int runs, Fn&& fn)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        fn();
        times.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
    }
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

juce::Image render (Editor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    Processor processor;
    auto editor = std::make_unique<Editor> (processor);

    if ((argc == 4 || argc == 5) && juce::String (argv[1]) == "--snapshot")
    {
        const int width = juce::String (argv[3]).getIntValue();
        editor->setSize (width, juce::roundToInt (width * 299.0 / 950.0));

        if (argc == 5 && juce::String (argv[4]) == "off")
            processor.parameters.getParameter ("power")->setValueNotifyingHost (0.0f);

        // A running track: the needle off its rest and the tube warmed up.
        processor.outputRms.store (0.05f);
        processor.needlePosition.store (0.55f);
        for (int tick = 0; tick < 20; ++tick)
        {
            processor.blockCounter.fetch_add (1);
            editor->timerCallback();
            juce::Thread::sleep (16);
        }
        const auto image = render (*editor);
        juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out) ? 0 : 1;
    }

    const auto panel = juce::ImageCache::getFromMemory (BinaryData::panel_custom_png, BinaryData::panel_custom_pngSize);

    for (int width : { 950, 1900 })
    {
        const int height = juce::roundToInt (width * 299.0 / 950.0);
        editor->setSize (width, height);
        juce::Image target (juce::Image::ARGB, width, height, true);

        const double baseline = medianMicroseconds (40, [&] {
            juce::Graphics g (target);
            g.addTransform (juce::AffineTransform::scale ((float) width / 950.0f).translated (0.0f, 36.0f * (float) width / 950.0f));
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (panel, 0, 0, 950, 263, 0, 0, panel.getWidth(), panel.getHeight());
        });
        const double full = medianMicroseconds (40, [&] {
            juce::Graphics g (target);
            editor->paintEntireComponent (g, true);
        });

        std::cout << "paint " << width << " x " << height << ": " << juce::String (full / 1000.0, 2) << " ms, "
                  << juce::String (full / baseline, 2) << " x the panel blit (" << juce::String (baseline / 1000.0, 2)
                  << " ms)\n";
    }

    editor.reset();
    return 0;
}
