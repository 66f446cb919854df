/*
 * Writes speech samples to a WAV file instead of a device. open() creates the file with a header
 * that gives a data size of zero, write() appends samples, and drain() and close() go back to put
 * the real sizes into the header. The file stays open between utterances, so later ones follow the
 * earlier ones at the same sample rate. m_dataBytes carries the running size from write() to the
 * header.
 */
#include "platform/audio/wavfilesink.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

namespace vocalia {

namespace {

constexpr uint32_t HeaderBytes = 44;

// Low byte first, as WAV wants it: 44100 is 0xAC44 and is stored as 44 AC.
void putU16(unsigned char *at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value & 0xff);
    at[1] = static_cast<unsigned char>((value >> 8) & 0xff);
}

void putU32(unsigned char *at, uint32_t value)
{
    putU16(at, value & 0xffff);
    putU16(at + 2, value >> 16);
}

// The size after "RIFF" leaves out the first eight bytes of the file: with 1000 bytes of samples
// it is 1036, while the data chunk says 1000.
std::array<unsigned char, HeaderBytes> waveHeader(int sampleRate, uint32_t dataBytes)
{
    const auto rate = static_cast<uint32_t>(sampleRate);
    std::array<unsigned char, HeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    putU32(h.data() + 4, HeaderBytes - 8 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    putU32(h.data() + 16, 16); // fmt chunk size
    putU16(h.data() + 20, 1);  // PCM
    putU16(h.data() + 22, 1);  // mono
    putU32(h.data() + 24, rate);
    putU32(h.data() + 28, rate * 2); // bytes per second
    putU16(h.data() + 32, 2);        // block align
    putU16(h.data() + 34, 16);       // bits per sample
    std::memcpy(h.data() + 36, "data", 4);
    putU32(h.data() + 40, dataBytes);
    return h;
}

} // namespace

WavFileSink::WavFileSink(QString path) : m_path(std::move(path)) {}

WavFileSink::~WavFileSink()
{
    close();
}

bool WavFileSink::open(int sampleRate)
{
    // A file already open is carried on with, not begun again; its header has room for one rate
    // only.
    if (m_file) {
        if (sampleRate != m_sampleRate)
            return fail(QStringLiteral("Cannot change the sample rate of %1").arg(m_path));
        return true;
    }
    if (sampleRate <= 0)
        return fail(QStringLiteral("Invalid sample rate %1").arg(sampleRate));
    m_file = std::fopen(QFile::encodeName(m_path).constData(), "wb");
    if (!m_file)
        return fail(
            QStringLiteral("Cannot write %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
    m_sampleRate = sampleRate;
    m_dataBytes = 0;
    // Takes up the first 44 bytes so that the samples land behind them; the sizes follow in
    // patchHeader().
    const auto header = waveHeader(m_sampleRate, 0);
    if (std::fwrite(header.data(), 1, header.size(), m_file) != header.size())
        return fail(QStringLiteral("Cannot write %1").arg(m_path));
    return true;
}

bool WavFileSink::write(const int16_t *samples, size_t count)
{
    if (!m_file)
        return fail(QStringLiteral("%1 is not open").arg(m_path));
    // A RIFF file cannot describe more than 4 GiB of data.
    if (count * 2 > std::numeric_limits<uint32_t>::max() - HeaderBytes - m_dataBytes)
        return fail(QStringLiteral("%1 would exceed the WAV size limit").arg(m_path));
    // WAV is little-endian whatever the host is.
    std::array<unsigned char, 4096> bytes;
    for (size_t done = 0; done < count;) {
        // The buffer holds 2048 samples, so 5000 go out as 2048, 2048 and 904.
        const size_t batch = std::min(count - done, bytes.size() / 2);
        for (size_t i = 0; i < batch; ++i)
            putU16(bytes.data() + 2 * i, static_cast<uint16_t>(samples[done + i]));
        if (std::fwrite(bytes.data(), 2, batch, m_file) != batch)
            return fail(QStringLiteral("Cannot write %1: %2")
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
        done += batch;
    }
    // Counted only when every batch was written; the header and the size limit both go by this
    // number.
    m_dataBytes += static_cast<uint32_t>(count * 2);
    return true;
}

// Nothing is played, so there is no wait; the header is brought up to date and the file can be
// read from here on.
bool WavFileSink::drain()
{
    return m_file && patchHeader();
}

void WavFileSink::flush()
{
    // Nothing waits to be played; what was written stays in the file.
}

QString WavFileSink::errorString() const
{
    return m_error;
}

// With no file open, the result tells whether an earlier failure is still recorded.
bool WavFileSink::close()
{
    if (!m_file)
        return m_error.isEmpty();
    const bool patched = patchHeader();
    // fclose gives up the handle even when it fails, so the pointer is cleared in both cases.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!closed)
        return fail(QStringLiteral("Cannot write %1").arg(m_path));
    return patched;
}

bool WavFileSink::fail(const QString &what)
{
    m_error = what;
    return false;
}

// Needs an open file. Writes the header over the old one, then returns to the end; without that
// last seek the next write() would overwrite the first samples.
bool WavFileSink::patchHeader()
{
    const auto header = waveHeader(m_sampleRate, m_dataBytes);
    const bool ok = std::fseek(m_file, 0, SEEK_SET) == 0 &&
                    std::fwrite(header.data(), 1, header.size(), m_file) == header.size() &&
                    std::fseek(m_file, 0, SEEK_END) == 0 && std::fflush(m_file) == 0;
    return ok || fail(QStringLiteral("Cannot write %1: %2")
                          .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace vocalia
