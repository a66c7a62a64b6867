// Seeded mutations of real state chunks, preset files and clipboard files fed
// to every reader of outside XML, with the processor running between them.
#include "editor/ParameterSnapshot.h"
#include "presets/PresetStore.h"
#include "processor/Processor.h"
#include "processor/XmlInput.h"
#include "tests/presets/ScratchFolders.h"
#include "tests/processor/HostileText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <vector>

namespace
{
    using Bytes = std::string;

    class Mutator
    {
    public:
        explicit Mutator (juce::int64 seed) : random (seed) {}

        Bytes mutate (Bytes text)
        {
            // A third of the cases keep the XML sound and damage only values,
            // so that they reach the restore itself.
            const bool valuesOnly = random.nextInt (3) == 0;
            // One to three steps. The choice of values only, made above, holds for all of them, as
            // a single structural step would spoil sound XML.
            const int steps = 1 + random.nextInt (3);
            for (int i = 0; i < steps; ++i)
            {
                if (valuesOnly)
                {
                    replaceValue (text);
                    continue;
                }

                switch (random.nextInt (7))
                {
                    case 0: flipBits (text); break;
                    case 6: replaceValue (text); break;
                    // The new length can be anything from 0 to the full size, so later steps must
                    // cope with empty text.
                    case 1: text.resize ((size_t) random.nextInt ((int) text.size() + 1)); break;
                    case 2: duplicate (text); break;
                    case 3: nest (text); break;
                    case 4: cutCharacter (text); break;
                    default: hugeAttribute (text); break;
                }
            }
            // Past the bounds every reader has, more size shows nothing new.
            if (text.size() > maxSize)
                text.resize (maxSize);
            return text;
        }

        // Draws from the same generator as the mutations, so the caller's choices are repeatable
        // too.
        int nextInt (int limit) { return random.nextInt (limit); }

        // Elements nested inside the content of one of the document's elements
        // (the root made non-empty first), so that the document is exactly
        // `depth` levels deep and otherwise sound.
        Bytes nestInContent (Bytes text, int depth)
        {
            openRoot (text);
            const auto places = contentPlaces (text);
            const auto [at, level] = places[(size_t) random.nextInt ((int) places.size())];
            text.insert (at, hostile::nested ("", depth - level, ""));
            return text;
        }

    private:
        // Holds one huge attribute of 1,100,000 bytes beside a small document. Two of them in one
        // case are cut back to this size at the end of mutate.
        static constexpr size_t maxSize = 1200000;

        // The end of the text counts as a position. The + 1 also keeps the limit above zero for
        // empty text, as nextInt requires.
        size_t anyPosition (const Bytes& text) { return (size_t) random.nextInt ((int) text.size() + 1); }

        void flipBits (Bytes& text)
        {
            // Unlike anyPosition, this needs an existing byte, and nextInt does not accept a limit
            // of 0.
            if (text.empty())
                return;
            for (int n = 1 + random.nextInt (8); --n >= 0;)
                text[(size_t) random.nextInt ((int) text.size())] ^= (char) (1 << random.nextInt (8));
        }

        void duplicate (Bytes& text)
        {
            const auto start = anyPosition (text);
            // At most 2000 bytes and never past the end. When start is the end itself, the copy is
            // empty and the inserts change nothing.
            const auto length = (size_t) random.nextInt ((int) std::min<size_t> (text.size() - start, 2000) + 1);
            const auto copy = text.substr (start, length);
            // Half the time 1 to 3 copies, otherwise up to 400, or about 800,000 bytes. The size
            // is checked before each insert, so the text can pass maxSize by less than one copy.
            for (int n = 1 + random.nextInt (random.nextBool() ? 3 : 400); --n >= 0 && text.size() < maxSize;)
                text.insert (anyPosition (text), copy);
        }

        void nest (Bytes& text)
        {
            static const int depths[] = { 15, 16, 17, 300, 3300, 21000, hostile::stackBreakingDepth };
            const int depth = depths[random.nextInt ((int) std::size (depths))];
            const auto at = anyPosition (text);
            text.insert (at, random.nextBool() ? hostile::nested ("", depth, "") : hostile::unclosed ("", depth));
        }

        // Inserts a character with missing or disallowed bytes. At the very end of the text, a
        // reader that trusts the length promised by the first byte would run past the buffer; in
        // the middle it would swallow the bytes that follow.
        void cutCharacter (Bytes& text)
        {
            static const char* const cut[] = { "\xED\x69", "\xE4\xB8", "\xE4", "\xF0\x9F\x8E", "\xC3", "\xC0\xBC", "\xED\xA0\x80" };
            const Bytes piece = cut[random.nextInt ((int) std::size (cut))];
            if (random.nextBool())
                text += piece;
            else
                text.insert (anyPosition (text), piece);
        }

        // An attribute's value replaced by an odd one, leaving the XML sound.
        void replaceValue (Bytes& text)
        {
            static const char* const values[] = { "nan", "-inf", "1e39", "-1", "2", "0.5", "1.0000001", "", "x",
                                                  "-0", "0.594", "57", "&#x4E2D;", "\xE4\xB8\xAD", "&lt;PARAM/&gt;" };
            std::vector<size_t> starts;
            // Collects where each value begins, two characters after the equals sign. In mix="0.4"
            // the match is at 3, the value starts at 5 and the closing quote is at 8, so three
            // characters are replaced.
            for (auto at = text.find ("=\""); at != Bytes::npos; at = text.find ("=\"", at + 2))
                starts.push_back (at + 2);
            if (starts.empty())
                return;
            const auto start = starts[(size_t) random.nextInt ((int) starts.size())];
            const auto end = text.find ('"', start);
            // Damage from an earlier step may have removed the closing quote; the text then stays
            // as it is.
            if (end != Bytes::npos)
                text.replace (start, end - start, values[random.nextInt ((int) std::size (values))]);
        }

        void hugeAttribute (Bytes& text)
        {
            const auto space = text.find (' ');
            const auto at = space == Bytes::npos ? anyPosition (text) : space;
            const auto length = (size_t) (random.nextBool() ? 70000 : 1100000);
            // The attribute brings its own leading space and goes in before an existing one, which
            // still separates it from what follows. XML allows the x filling in a value but not
            // the other one.
            text.insert (at, " huge=\"" + Bytes (length, random.nextBool() ? 'x' : '<') + "\"");
        }

        // <Root a="1"/> becomes <Root a="1"></Root>.
        static void openRoot (Bytes& text)
        {
            auto start = text.find ('<');
            while (start != Bytes::npos && (text.compare (start, 2, "<?") == 0 || text.compare (start, 2, "<!") == 0))
                start = text.find ('<', start + 1);
            const auto close = text.find ('>', start);
            if (start == Bytes::npos || close == Bytes::npos || text[close - 1] != '/')
                return;
            const auto name = text.substr (start + 1, text.find_first_of (" />", start + 1) - start - 1);
            text.replace (close - 1, 2, "></" + name + ">");
        }

        // Each place just inside an element's content, with that element's level.
        static std::vector<std::pair<size_t, int>> contentPlaces (const Bytes& text)
        {
            std::vector<std::pair<size_t, int>> places;
            int level = 0;
            for (auto at = text.find ('<'); at != Bytes::npos; at = text.find ('<', at + 1))
            {
                const auto close = text.find ('>', at);
                if (text.compare (at, 2, "</") == 0)
                    --level;
                else if (text.compare (at, 2, "<?") != 0 && text.compare (at, 2, "<!") != 0 && text[close - 1] != '/')
                    places.emplace_back (close + 1, ++level);
            }
            return places;
        }

        juce::Random random;
    };

    // Total depths of the nesting probes: around the reader's cap, and far past
    // it (the last two only where the size bound lets them through).
    const int probeDepths[] = { XmlInput::maxDepth - 1, XmlInput::maxDepth, XmlInput::maxDepth + 1, XmlInput::maxDepth + 2,
                                300, 3300, 21000, hostile::stackBreakingDepth };
    // Every fourth case of each reader is a probe.
    bool isProbe (int i) { return i % 4 == 0; }
    int probeDepth (int i, int usable) { return probeDepths[(i / 4) % usable]; }

    // Wraps text in the binary frame JUCE uses for XML state: a 32-bit marker, the text length,
    // the text and a closing zero byte. The length leaves out the zero, so 10 bytes of text become
    // 4 + 4 + 10 + 1 = 19. It is taken from the damaged text, which keeps the frame itself
    // consistent.
    Bytes framed (const Bytes& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return Bytes (static_cast<const char*> (out.getData()), out.getDataSize());
    }

    // Unwraps the processor's own state to plain XML text, the reverse of framed. The parsed
    // result is used unchecked, so this is only for chunks the processor has just written.
    Bytes stateText (Processor& processor)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize())->toString().toStdString();
    }

    void writeBytes (const juce::File& file, const Bytes& bytes)
    {
        file.getParentDirectory().createDirectory();
        // With no bytes at all, JUCE's replaceWithData deletes the file, so an empty mutation
        // tests a missing file. A failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }
}

class HostileInputFuzz : public ScratchFolders
{
protected:
    void SetUp() override
    {
        ScratchFolders::SetUp();
        // The layout is set before prepareToPlay, and the block size there matches the buffer that
        // every check sends through.
        processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
        processor.prepareToPlay (48000.0, 256);
        audio.setSize (2, 256);
    }

    // Every parameter in range, and a block of audio through the processor finite.
    void checkProcessorIsSound (const char* what, int index)
    {
        for (auto* parameter : processor.getParameters())
        {
            const float value = parameter->getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
                << what << " case " << index << ": " << parameter->getName (64) << " = " << value;
        }

        // The buffer is refilled each time because processBlock overwrites it. The offset of 300
        // samples makes the channels differ, and the index shifts the wave from case to case.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, 0.5f * (float) std::sin (0.05 * (i + 300 * c + index)));
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (c, i))) << what << " case " << index;
    }

    Processor processor;
    juce::AudioBuffer<float> audio;
};

TEST_F (HostileInputFuzz, DamagedChunksPresetsAndClipboardsLeaveTheProcessorSound)
{
    constexpr int casesPerReader = 400;
    const auto started = std::chrono::steady_clock::now();

    // Real inputs to mutate: a state with A/B slots and a non-ASCII name, and
    // the preset and clipboard files the plug-in itself writes.
    processor.setCurrentProgram (7);
    processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.4f);
    processor.setPresetName (utf8 ("人声 \xC3\xA9 & <x>"));
    getComparisonTree (processor);
    const auto goodState = stateText (processor);
    juce::MemoryBlock goodChunk;
    processor.getStateInformation (goodChunk);

    const PresetStore store (getUserPresetFolder());
    juce::File presetFile;
    ASSERT_TRUE (store.savePreset ("Fuzz Seed", { 0.25f, 0.5f, 1.0f, 0.5f, 1.0f, 0.0f, 0.75f }, presetFile).wasOk());
    Bytes goodPreset;
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (presetFile.loadFileAsData (data));
        goodPreset.assign (static_cast<const char*> (data.getData()), data.getSize());
    }
    ASSERT_TRUE (writeClipboard (processor));
    Bytes goodClipboard;
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (getClipboardFile().loadFileAsData (data));
        goodClipboard.assign (static_cast<const char*> (data.getData()), data.getSize());
    }

    Mutator mutator (0x515835);
    int cases = 0, restoredChunks = 0;

    for (int i = 0; i < casesPerReader; ++i, ++cases)
    {
        if (isProbe (i))
        {
            // A sound chunk nested to a depth: up to the cap it restores (the
            // extra elements are not part of the state), past it nothing changes.
            const int depth = probeDepth (i, (int) std::size (probeDepths));
            const auto chunk = framed (mutator.nestInContent (goodState, depth));
            processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.125f);
            const auto before = stateText (processor);
            processor.setStateInformation (chunk.data(), (int) chunk.size());
            EXPECT_EQ (stateText (processor), depth <= XmlInput::maxDepth ? goodState : before)
                << "state chunk " << depth << " levels deep, case " << i;
            checkProcessorIsSound ("state chunk", i);
            continue;
        }

        // Mostly damaged text in a sound frame, sometimes damage to the frame itself.
        auto chunk = framed (mutator.mutate (goodState));
        if (mutator.nextInt (4) == 0)
            chunk = mutator.mutate (chunk);
        processor.setStateInformation (chunk.data(), (int) chunk.size());
        restoredChunks += XmlInput::parseStateChunk (chunk.data(), (int) chunk.size()) != nullptr ? 1 : 0;
        checkProcessorIsSound ("state chunk", i);
    }

    const auto hostileFile = getUserPresetFolder().getChildFile ("hostile.xml");
    for (int i = 0; i < casesPerReader; ++i, ++cases)
    {
        if (isProbe (i))
        {
            // Up to the cap the file is a preset like its source: listed,
            // loaded, and refused on import only for its name, which the source
            // holds. Past it the file is left out, not loaded and not imported.
            // (Past 3,300 levels it outgrows the size bound.)
            const int depth = probeDepth (i, (int) std::size (probeDepths) - 2);
            const bool sound = depth <= XmlInput::maxDepth;
            const auto what = "preset file " + std::to_string (depth) + " levels deep, case " + std::to_string (i);
            writeBytes (hostileFile, mutator.nestInContent (goodPreset, depth));
            const auto entries = store.listPresets (processor);
            EXPECT_EQ (std::count_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.file == hostileFile; }),
                       sound ? 1 : 0) << what;
            EXPECT_EQ (store.loadPreset ({ "Fuzz Seed", -1, hostileFile }, processor).getErrorMessage(),
                       sound ? juce::String() : utf8 ("预设文件无效。")) << what;
            juce::File imported;
            EXPECT_EQ (store.importPresetFile (hostileFile, imported).getErrorMessage(),
                       utf8 (sound ? "同名预设已存在，请使用新的名称。" : "请选择 QX-5T XML 预设文件。")) << what;
            checkProcessorIsSound ("preset file", i);
            continue;
        }

        writeBytes (hostileFile, mutator.mutate (goodPreset));
        for (const auto& entry : store.listPresets (processor))
            if (entry.isUserPreset())
                (void) store.loadPreset (entry, processor);
        juce::File imported;
        if (store.importPresetFile (hostileFile, imported).wasOk())
            imported.deleteFile();
        checkProcessorIsSound ("preset file", i);
    }
    hostileFile.deleteFile();

    for (int i = 0; i < casesPerReader; ++i, ++cases)
    {
        if (isProbe (i))
        {
            // Up to the cap it pastes; past it the paste is refused and
            // changes nothing.
            const int depth = probeDepth (i, (int) std::size (probeDepths) - 2);
            processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.125f);
            const auto before = captureSnapshot (processor);
            writeBytes (getClipboardFile(), mutator.nestInContent (goodClipboard, depth));
            const bool pasted = pasteFromClipboard (processor);
            EXPECT_EQ (pasted, depth <= XmlInput::maxDepth) << "clipboard file " << depth << " levels deep, case " << i;
            if (! pasted)
            {
                EXPECT_EQ (captureSnapshot (processor).values, before.values) << "clipboard file " << depth << " levels deep";
            }
            checkProcessorIsSound ("clipboard file", i);
            continue;
        }

        writeBytes (getClipboardFile(), mutator.mutate (goodClipboard));
        (void) pasteFromClipboard (processor);
        checkProcessorIsSound ("clipboard file", i);
    }

    // A sound chunk still restores exactly.
    processor.setStateInformation (goodChunk.getData(), (int) goodChunk.getSize());
    EXPECT_EQ (stateText (processor), goodState);

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    std::cout << "[ fuzz     ] " << cases << " cases in " << juce::String (seconds, 2) << " s, a quarter of them nested "
              << probeDepths[0] << " to " << probeDepths[std::size (probeDepths) - 1] << " levels deep; " << restoredChunks
              << " of " << casesPerReader * 3 / 4 << " damaged chunks were still readable" << std::endl;
}
