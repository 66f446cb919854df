#include "support/wavreader.h"

#include <QFile>

namespace vocalia {

namespace {

uint32_t u32(const QByteArray &bytes, qsizetype at)
{
    const auto b = [&](qsizetype i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at + i)));
    };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

uint16_t u16(const QByteArray &bytes, qsizetype at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                 static_cast<unsigned char>(bytes.at(at + 1)) << 8);
}

} // namespace

WavContent readWav(const QString &path)
{
    WavContent wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        wav.problem = QStringLiteral("cannot read: %1").arg(file.errorString());
        return wav;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        wav.problem = QStringLiteral("not a RIFF WAVE file");
        return wav;
    }
    if (u32(bytes, 4) + 8 != static_cast<uint32_t>(bytes.size())) {
        wav.problem =
            QStringLiteral("RIFF size %1 does not match file size %2").arg(u32(bytes, 4)).arg(bytes.size());
        return wav;
    }
    qsizetype at = 12;
    bool haveFormat = false;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const uint32_t size = u32(bytes, at + 4);
        const qsizetype body = at + 8;
        if (body + size > static_cast<uint32_t>(bytes.size())) {
            wav.problem = QStringLiteral("chunk %1 runs past the end").arg(QString::fromLatin1(id));
            return wav;
        }
        if (id == "fmt " && size >= 16) {
            wav.format = u16(bytes, body);
            wav.channels = u16(bytes, body + 2);
            wav.sampleRate = static_cast<int>(u32(bytes, body + 4));
            wav.byteRate = static_cast<int>(u32(bytes, body + 8));
            wav.blockAlign = u16(bytes, body + 12);
            wav.bitsPerSample = u16(bytes, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                wav.problem = QStringLiteral("data before fmt");
                return wav;
            }
            for (qsizetype i = 0; i + 1 < static_cast<qsizetype>(size); i += 2)
                wav.samples.push_back(static_cast<int16_t>(u16(bytes, body + i)));
            return wav;
        }
        at = body + size + (size & 1);
    }
    wav.problem = QStringLiteral("no data chunk");
    return wav;
}

} // namespace vocalia
