/*
 * Builds number and date texts from a locale. The constructor derives a date and a time pattern
 * once by rewriting the locale's own patterns run by run, and generalDate() later fills them in;
 * numbers only have their decimal point exchanged.
 */
#include "platform/QtLocaleTexts.h"

#include "base/DateValue.h"
#include "base/NumberText.h"

#include <QDateTime>

namespace {

// Calls `plain` for each run of one pattern letter outside quotes; quoted text is copied.
template <typename PlainRun>
QString rewriteFormat(const QString& format, PlainRun plain)
{
    QString result;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'\'') {
            const qsizetype close = format.indexOf(u'\'', i + 1);
            // An unclosed quote takes the rest of the format with it.
            const qsizetype end = close < 0 ? format.size() : close + 1;
            result += format.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype runEnd = i + 1;
        while (runEnd < format.size() && format[runEnd] == c)
            ++runEnd;
        // Separators arrive here as runs too, so the callback must append whatever is to be kept:
        // "d.M.yy" gives d, ., M, . and yy.
        plain(result, c, runEnd - i);
        i = runEnd;
    }
    return result;
}

}  // namespace

QtLocaleTexts::QtLocaleTexts(const QLocale& locale)
    : locale_(locale),
      dateFormat_(generalDateFormat(locale)),
      timeFormat_(generalTimeFormat(locale))
{ }

QString QtLocaleTexts::generalDateFormat(const QLocale& locale)
{
    return rewriteFormat(locale.dateFormat(QLocale::ShortFormat),
                         [](QString& out, QChar c, qsizetype count) {
                             // Only a run of exactly two is widened: "M/d/yy" becomes "M/d/yyyy",
                             // while "yyyy" stays as it is.
                             if (c == u'y' && count == 2)
                                 count = 4;
                             out += QString(count, c);
                         });
}

QString QtLocaleTexts::generalTimeFormat(const QLocale& locale)
{
    const QString withoutZone = rewriteFormat(locale.timeFormat(QLocale::LongFormat),
                                              [](QString& out, QChar c, qsizetype count) {
                                                  // Any length of zone token is dropped: "h:mm:ss AP
                                                  // t" becomes "h:mm:ss AP".
                                                  if (c == u't') {
                                                      // The blank that separated the zone name goes
                                                      // with it.
                                                      while (!out.isEmpty() && out.back().isSpace())
                                                          out.chop(1);
                                                      return;
                                                  }
                                                  out += QString(count, c);
                                              });
    // A zone token at the front leaves its following blank behind, which is removed here.
    return withoutZone.trimmed();
}

QString QtLocaleTexts::localizedNumberText(const QString& numberText, const QLocale& locale)
{
    QString text = numberText;
    // Every point is replaced, so the text must hold no grouping points: 1.5 becomes 1,5 where the
    // locale uses a comma.
    return text.replace(u'.', locale.decimalPoint());
}

std::string QtLocaleTexts::generalNumber(double value) const
{
    return localizedNumberText(QString::fromStdString(numberText(value)), locale_).toStdString();
}

std::string QtLocaleTexts::generalDate(double dateValue) const
{
    const CivilTime civil = civilFromDateValue(dateValue);
    const QDate date(civil.year, civil.month, civil.day);
    QString text = locale_.toString(date, dateFormat_);
    // A time of exactly midnight is left out, so a whole day shows as the date alone.
    if (civil.hour != 0 || civil.minute != 0 || civil.second != 0)
        text += u' ' + locale_.toString(QTime(civil.hour, civil.minute, civil.second), timeFormat_);
    return text.toStdString();
}
