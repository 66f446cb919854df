#pragma once

#include "platform/audio/audiosink.h"

#include <QString>

#include <cstdio>

namespace vocalia {

// Writes what is spoken to a 16-bit mono PCM WAV file. The file is created
// on the first open; later utterances are appended. The sizes in the header
// are patched on every drain and on close, so the file is valid whenever
// nothing is being spoken.
class WavFileSink : public AudioSink
{
public:
    explicit WavFileSink(QString path);
    ~WavFileSink() override;
    WavFileSink(const WavFileSink &) = delete;
    WavFileSink &operator=(const WavFileSink &) = delete;

    bool open(int sampleRate) override;
    bool write(const int16_t *samples, size_t count) override;
    bool drain() override;
    void flush() override;
    QString errorString() const override;

    // Patches the header and closes the file; true when all went to disk.
    bool close();

private:
    bool fail(const QString &what);
    bool patchHeader();

    QString m_path;
    QString m_error;
    std::FILE *m_file = nullptr;
    int m_sampleRate = 0;
    uint32_t m_dataBytes = 0;
};

} // namespace vocalia
