#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace vocalia::extras {

// "Today is Sunday" ... "Today is Saturday".
QString weekdaySentence(QDate date);
// The date as mm/dd/yyyy with the locale's date separator, then a comma:
// "03/05/2003," with United States settings.
QString dateSentence(QDate date, const QLocale &locale);
// "The time is " and the time in the locale's own time format with hours,
// minutes and seconds.
QString timeSentence(QTime time, const QLocale &locale);

// The character the locale puts between day, month and year; "/" when its
// short date format shows none.
QString dateSeparator(const QLocale &locale);
// The locale's time format with seconds and without the time zone.
QString timeFormat(const QLocale &locale);

} // namespace vocalia::extras
