#pragma once

#include <cstring>

// Fixed 256-sample ring per channel. At delay L (1..256) a sample leaves exactly
// L samples after it entered; process() every channel of a sample, then advance().
struct LatencyDelayLine
{
    static constexpr int length = 256;

    float samples[2][length] {};
    int writeIndex = 0;

    float process (int channel, float input, int delay) noexcept
    {
        const float out = samples[channel][(writeIndex - delay + length) & (length - 1)];
        samples[channel][writeIndex] = input;
        return out;
    }

    void advance() noexcept { writeIndex = (writeIndex + 1) & (length - 1); }

    void clear() noexcept
    {
        std::memset (samples, 0, sizeof (samples));
        writeIndex = 0;
    }
};
