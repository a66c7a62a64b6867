#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The benches' signal: a 440 Hz sine at half scale with a little noise.
inline juce::AudioBuffer<float> makeBenchSignal (int channels, int samples, double rate)
{
    juce::AudioBuffer<float> audio (channels, samples);
    juce::Random random (42);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, (float) (0.5 * std::sin (6.283185307179586 * 440.0 * i / rate)
                                            + 0.1 * (random.nextFloat() - 0.5f)));
    return audio;
}
