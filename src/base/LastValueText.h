#pragma once
// The text made for the last value asked for, made again only when the value changes. Times
// come in whole seconds, so the lines of one burst (a seek feeds tens of thousands) share
// their time texts and render them once.

#include <string>

class LastValueText {
public:
    template <typename Make>
    const std::string& of(double value, Make make)
    {
        if (!made_ || value != value_) {
            text_ = make(value);
            value_ = value;
            made_ = true;
        }
        return text_;
    }

private:
    bool made_ = false;
    double value_ = 0;
    std::string text_;
};
