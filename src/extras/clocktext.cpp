/*
 * Builds the spoken sentences for weekday, date and time from Qt's date and time values.
 * dateSentence and timeSentence take the separator and the pattern from the locale's own formats
 * through dateSeparator and timeFormat, while the English words and the month-day-year order are
 * fixed.
 */
#include "extras/clocktext.h"

namespace vocalia::extras {

QString weekdaySentence(QDate date)
{
    static const char *const names[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    const int day = date.dayOfWeek();
    // dayOfWeek is 0 for an invalid date, which would index before the table.
    if (day < 1 || day > 7)
        return QString();
    return QStringLiteral("Today is ") + QLatin1String(names[day - 1]);
}

QString dateSeparator(const QLocale &locale)
{
    // The first run of non-letters between two date fields of the short
    // format, quoted text aside: "M/d/yy" gives "/", "dd.MM.yy" gives ".".
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString separator;
    bool quoted = false;
    bool afterField = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c.isLetter()) {
            // A letter after collected characters closes the run. "d. M. yyyy" collects ". " and
            // gives "."; a separator of blanks alone is kept, since trimming would leave nothing.
            if (!separator.isEmpty())
                return separator.trimmed().isEmpty() ? separator : separator.trimmed();
            afterField = true;
        } else if (afterField) {
            separator += c;
        }
    }
    // Reached when no field follows a separator.
    return QStringLiteral("/");
}

QString dateSentence(QDate date, const QLocale &locale)
{
    if (!date.isValid())
        return QString();
    const QString separator = dateSeparator(locale);
    const auto digits = [](int value, int width) {
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    };
    return digits(date.month(), 2) + separator + digits(date.day(), 2) + separator + digits(date.year(), 4) +
           QLatin1Char(',');
}

QString timeFormat(const QLocale &locale)
{
    // The long format is the one with seconds; its time zone is not spoken.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        // Drops the zone letters outside quotes only: "h:mm:ss AP t" becomes "h:mm:ss AP" once
        // trimmed. The quote marks stay in, as toString needs them to tell literal text from
        // fields.
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    out = out.trimmed();
    return out.contains(u's') ? out : out + QStringLiteral(":ss");
}

QString timeSentence(QTime time, const QLocale &locale)
{
    return QStringLiteral("The time is ") + locale.toString(time, timeFormat(locale));
}

} // namespace vocalia::extras
