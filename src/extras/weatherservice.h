#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vocalia::extras {

// The keyless public weather service asked when the build names no weather
// page server: a place search that takes a postal code, then the current
// weather at the place's coordinates, both answered as JSON.

struct WeatherPlace
{
    QString name;
    double latitude = 0;
    double longitude = 0;
};

// The search for the ZIP code at the geocoding service (scheme and host). A
// US ZIP code (five digits, or ZIP+4) is searched among US places only.
QString placeSearchUrl(const QString &geocodingService, const QString &zip);
// The first place of a search answer; none for an empty result, an error
// answer or anything that is not such an answer.
std::optional<WeatherPlace> placeFromSearch(const QString &json);

// The current temperature (in Fahrenheit), humidity and weather code at the
// place, from the forecast service (scheme and host).
QString currentWeatherUrl(const QString &forecastService, const WeatherPlace &place);
// The sentences the weather page gives, in the same order and wording:
// place, temperature in Fahrenheit and Celsius, humidity, sky. Empty when
// the answer holds no current temperature; the humidity and sky sentences
// are left out when the answer lacks them.
QStringList currentWeatherSentences(const WeatherPlace &place, const QString &json);

// The sky of a WMO weather code as the page names it ("Partly Cloudy");
// empty for a code it does not know.
QString skyOfWeatherCode(int code);

} // namespace vocalia::extras
