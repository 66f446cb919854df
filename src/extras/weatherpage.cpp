#include "extras/weatherpage.h"

namespace vocalia::extras {

namespace {

// Positions count from 1 and 0 means "absent", as the page cutting is
// written in those terms: a missing marker makes the tail start early.
qsizetype find(const QString &text, QStringView marker)
{
    return text.indexOf(marker, 0, Qt::CaseSensitive) + 1;
}

QString tail(const QString &text, qsizetype position)
{
    return position - 1 >= text.size() ? QString() : text.mid(position - 1);
}

} // namespace

QString spokenTemperature(QString temperature)
{
    temperature.replace(u'(', QStringLiteral(", or ,  "));
    temperature.replace(u')', QStringLiteral(" "));
    temperature.replace(u'C', QStringLiteral(" degrees celcius"));
    temperature.replace(u'F', QStringLiteral(" degrees fahrenheit"));
    return temperature;
}

QStringList cutWeatherPage(const QString &page)
{
    QStringList sentences;
    QString t = page;

    t = tail(t, find(t, u"Latest Observation for ") + 23);
    if (const qsizetype comma = find(t, u","); comma > 0)
        sentences << QStringLiteral("The Weather in ") + t.left(comma - 1) +
                         QStringLiteral(", is as follows");

    t = tail(t, find(t, u"Temp: ") + 6);
    const qsizetype tempEnd = find(t, u"<");
    sentences << spokenTemperature(tempEnd > 0 ? t.left(tempEnd - 1) : QString());

    // The humidity and sky values stand 3 characters past their markers.
    t = tail(t, find(t, u"Rel Hum: ") + 12);
    if (const qsizetype percent = find(t, u"%"); percent > 0)
        sentences << QStringLiteral("The relative humidity is ") + t.left(percent - 1) +
                         QStringLiteral(" percent");

    t = tail(t, find(t, u"Skies: ") + 10);
    const qsizetype skyEnd = find(t, u"<");
    sentences << QStringLiteral("with ") + (skyEnd > 0 ? t.left(skyEnd - 1) : QString()) +
                     QStringLiteral(" skies");
    return sentences;
}

} // namespace vocalia::extras
