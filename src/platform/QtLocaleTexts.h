#pragma once

#include "base/LocaleTexts.h"

#include <QLocale>
#include <QString>

// Number and date texts in the form Windows calls "general": the shortest number text with
// the locale's decimal separator, and the short date with a four-digit year, a blank and the
// long time without a zone name (12/14/2003 1:42:07 PM, 14.12.2003 13:42:07).
class QtLocaleTexts final : public LocaleTexts {
public:
    explicit QtLocaleTexts(const QLocale& locale = QLocale());

    std::string generalNumber(double value) const override;
    std::string generalDate(double dateValue) const override;

    const QLocale& locale() const { return locale_; }
    // The locale's short date format with the year widened to four digits.
    static QString generalDateFormat(const QLocale& locale);
    // The locale's long time format without its zone token.
    static QString generalTimeFormat(const QLocale& locale);
    // A number text with "." as decimal point, shown with the locale's separator.
    static QString localizedNumberText(const QString& numberText, const QLocale& locale);

private:
    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
};
