#pragma once

#include <string>

// Texts that follow the user's locale. The desktop program supplies one backed by QLocale;
// core tests use EnglishUsLocaleTexts.
class LocaleTexts {
public:
    virtual ~LocaleTexts() = default;
    // numberText(value) with the locale's decimal separator.
    virtual std::string generalNumber(double value) const = 0;
    // Short date, a blank, long time without a zone name; a time of exactly midnight
    // shows the date alone. `dateValue` counts days since 1899-12-30.
    virtual std::string generalDate(double dateValue) const = 0;
};

// English (United States): 12/14/2003 1:42:07 PM, decimal point ".".
class EnglishUsLocaleTexts final : public LocaleTexts {
public:
    std::string generalNumber(double value) const override;
    std::string generalDate(double dateValue) const override;
};
