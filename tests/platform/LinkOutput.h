#pragma once
// What a radio link hands on, recorded for a test: its lines and its status texts.

#include "platform/RadioLink.h"

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

struct LinkOutput {
    std::vector<std::string> lines;
    std::vector<QString> status;

    void record(RadioLink& link)
    {
        QObject::connect(&link, &RadioLink::lineReceived,
                         [this](const std::string& line) { lines.push_back(line); });
        QObject::connect(&link, &RadioLink::statusMessage,
                         [this](const QString& text) { status.push_back(text); });
    }
    bool statusShown(const QString& text) const
    {
        return std::find(status.begin(), status.end(), text) != status.end();
    }
};
