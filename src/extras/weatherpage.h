#pragma once

#include <QString>
#include <QStringList>

namespace vocalia::extras {

// The weather sentences cut out of a weather page by its fixed markers, in
// speaking order: place, temperature, humidity, sky. Each marker is looked
// for only behind the one before; a missing one leaves some sentences out
// or empty, never the whole report.
QStringList cutWeatherPage(const QString &page);

// "58F (14C)" as it is spoken: the bracket becomes ", or , " and the unit
// letters become words (every capital C and F).
QString spokenTemperature(QString temperature);

} // namespace vocalia::extras
