#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace vocalia {

struct WavContent
{
    // Empty when the file is a well-formed PCM WAV file whose sizes add up.
    QString problem;
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    int byteRate = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
    std::vector<int16_t> samples;
};

// Reads a WAV file strictly: the RIFF size must match the file, the data
// chunk must be as long as it says.
WavContent readWav(const QString &path);

} // namespace vocalia
