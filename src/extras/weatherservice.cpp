#include "extras/weatherservice.h"

#include "extras/weatherpage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace vocalia::extras {

namespace {

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QJsonObject objectOf(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    const QJsonObject object = document.object();
    // The service answers a failure with {"error": true, "reason": ...}.
    if (object.value(QStringLiteral("error")).toBool())
        return {};
    return object;
}

std::optional<double> numberIn(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

QString rounded(double value)
{
    return QString::number(static_cast<long long>(std::lround(value)));
}

} // namespace

QString placeSearchUrl(const QString &geocodingService, const QString &zip)
{
    static const QRegularExpression usZip(QStringLiteral("^([0-9]{5})(-[0-9]{4})?$"));
    const QString trimmed = zip.trimmed();
    const QRegularExpressionMatch match = usZip.match(trimmed);
    QString url = geocodingService + QStringLiteral("/v1/search?name=") +
                  encoded(match.hasMatch() ? match.captured(1) : trimmed) +
                  QStringLiteral("&count=1&language=en&format=json");
    if (match.hasMatch())
        url += QStringLiteral("&countryCode=US");
    return url;
}

std::optional<WeatherPlace> placeFromSearch(const QString &json)
{
    const QJsonObject first = objectOf(json).value(QStringLiteral("results")).toArray().first().toObject();
    WeatherPlace place;
    place.name = first.value(QStringLiteral("name")).toString().trimmed();
    const std::optional<double> latitude = numberIn(first, QStringLiteral("latitude"));
    const std::optional<double> longitude = numberIn(first, QStringLiteral("longitude"));
    if (place.name.isEmpty() || !latitude || !longitude || std::abs(*latitude) > 90 ||
        std::abs(*longitude) > 180)
        return std::nullopt;
    place.latitude = *latitude;
    place.longitude = *longitude;
    return place;
}

QString currentWeatherUrl(const QString &forecastService, const WeatherPlace &place)
{
    return forecastService + QStringLiteral("/v1/forecast?latitude=") +
           QString::number(place.latitude, 'f', 4) + QStringLiteral("&longitude=") +
           QString::number(place.longitude, 'f', 4) +
           QStringLiteral("&current=temperature_2m,relative_humidity_2m,weather_code"
                          "&temperature_unit=fahrenheit");
}

QStringList currentWeatherSentences(const WeatherPlace &place, const QString &json)
{
    const QJsonObject answer = objectOf(json);
    const QJsonObject current = answer.value(QStringLiteral("current")).toObject();
    const std::optional<double> temperature = numberIn(current, QStringLiteral("temperature_2m"));
    if (!temperature)
        return {};
    // Asked in Fahrenheit; the units the answer states are what counts.
    const QString unit = answer.value(QStringLiteral("current_units"))
                             .toObject()
                             .value(QStringLiteral("temperature_2m"))
                             .toString();
    const double fahrenheit = unit.contains(u'C') ? *temperature * 9 / 5 + 32 : *temperature;
    const double celsius = (fahrenheit - 32) * 5 / 9;

    QStringList sentences;
    sentences << QStringLiteral("The Weather in ") + place.name + QStringLiteral(", is as follows");
    sentences << spokenTemperature(rounded(fahrenheit) + QStringLiteral("F (") + rounded(celsius) +
                                   QStringLiteral("C)"));
    if (const std::optional<double> humidity = numberIn(current, QStringLiteral("relative_humidity_2m")))
        sentences << QStringLiteral("The relative humidity is ") + rounded(*humidity) +
                         QStringLiteral(" percent");
    const std::optional<double> code = numberIn(current, QStringLiteral("weather_code"));
    if (code && *code >= 0 && *code <= 99 && *code == std::floor(*code)) {
        const QString sky = skyOfWeatherCode(static_cast<int>(*code));
        if (!sky.isEmpty())
            sentences << QStringLiteral("with ") + sky + QStringLiteral(" skies");
    }
    return sentences;
}

QString skyOfWeatherCode(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Clear");
    case 1:
        return QStringLiteral("Mostly Clear");
    case 2:
        return QStringLiteral("Partly Cloudy");
    case 3:
        return QStringLiteral("Overcast");
    case 45:
    case 48:
        return QStringLiteral("Foggy");
    case 51:
    case 53:
    case 55:
    case 56:
    case 57:
        return QStringLiteral("Drizzly");
    case 61:
    case 63:
    case 65:
    case 66:
    case 67:
    case 80:
    case 81:
    case 82:
        return QStringLiteral("Rainy");
    case 71:
    case 73:
    case 75:
    case 77:
    case 85:
    case 86:
        return QStringLiteral("Snowy");
    case 95:
    case 96:
    case 99:
        return QStringLiteral("Stormy");
    default:
        return {};
    }
}

} // namespace vocalia::extras
