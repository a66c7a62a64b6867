// qx-bench-editor: times a full paint of the editor at 950 and 1900 pixels wide
// against a baseline measured in the same run (one blit of the panel image at
// the same size), and prints the ratios.
//
//   qx-bench-editor                      run the benchmark
//   qx-bench-editor --snapshot FILE W [--sine DBFS] [--meter] [id=value]...
//                                        write a PNG of the editor W pixels wide,
//                                        parameters set to normalised values first;
//                                        --sine plays 3 s of a 1 kHz tone at DBFS
//                                        through the processor first (the needle and
//                                        tube then show what the audio does, and the
//                                        needle's reading is printed); --meter crops
//                                        the image to the VU meter

#include "editor/Editor.h"
#include "processor/NeedleLaw.h"
#include "processor/Processor.h"

#include <BinaryData.h>

#include <chrono>
#include <iostream>
#include <optional>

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

// Plays a steady stereo tone through the processor as a host would; returns the
// settled gain (output over input RMS of the last quarter second) in dB.
double playTone (Processor& processor, double levelDb)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    processor.prepareToPlay (rate, blockSize);

    const double amplitude = std::pow (10.0, levelDb / 20.0);
    const int total = (int) (3.0 * rate), measured = (int) (0.25 * rate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double sumIn = 0.0, sumOut = 0.0;

    for (int start = 0; start < total; start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (start + i) / rate));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
            if (start + i >= total - measured)
                sumIn += (double) x * x;
        }
        processor.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            if (start + i >= total - measured)
                sumOut += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    }
    return 10.0 * std::log10 (sumOut / sumIn);
}

int writeSnapshot (Processor& processor, Editor& editor, const juce::StringArray& args)
{
    const int width = args[1].getIntValue();
    editor.setSize (width, juce::roundToInt (width * 299.0 / 950.0));
    std::optional<double> sineDb;
    bool meterOnly = false;

    for (int i = 2; i < args.size(); ++i)
    {
        const auto& setting = args[i];
        if (setting == "--sine" && i + 1 < args.size())
        {
            sineDb = args[++i].getDoubleValue();
            continue;
        }
        if (setting == "--meter")
        {
            meterOnly = true;
            continue;
        }
        auto* parameter = processor.parameters.getParameter (setting.upToFirstOccurrenceOf ("=", false, false));
        if (parameter == nullptr)
        {
            std::cerr << "unknown parameter: " << setting << "\n";
            return 2;
        }
        parameter->setValueNotifyingHost (setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
    }

    if (sineDb)
    {
        // The same settings with a quiet tone give the gain without reduction.
        Processor quiet;
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        quiet.setStateInformation (state.getData(), (int) state.getSize());
        const double reductionDb = playTone (quiet, -80.0) - playTone (processor, *sineDb);

        const float position = processor.needlePosition.load();
        std::cout << "tone " << *sineDb << " dBFS: reduction " << juce::String (reductionDb, 2) << " dB, needle "
                  << juce::String (position, 4) << ", reads " << juce::String (needle::readingDb (position), 2)
                  << " dB on the GR scale\n";
    }
    else
    {
        // A running track: the needle off its rest and the tube warmed up.
        processor.outputRms.store (0.05f);
        processor.needlePosition.store (0.55f);
    }

    for (int tick = 0; tick < 20; ++tick)
    {
        processor.blockCounter.fetch_add (1);
        editor.timerCallback();
        juce::Thread::sleep (16);
    }

    auto image = render (editor);
    if (meterOnly)
    {
        // The meter window with its bezel, in logical units below the toolbar.
        const float scale = (float) width / 950.0f;
        image = image.getClippedImage (juce::Rectangle<float> (380.0f, 36.0f + 58.0f, 190.0f, 106.0f)
                                           .transformedBy (juce::AffineTransform::scale (scale))
                                           .getSmallestIntegerContainer());
    }

    juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out) ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    Processor processor;
    auto editor = std::make_unique<Editor> (processor);

    if (argc >= 4 && juce::String (argv[1]) == "--snapshot")
    {
        juce::StringArray args;
        for (int i = 2; i < argc; ++i)
            args.add (argv[i]);
        return writeSnapshot (processor, *editor, args);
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
