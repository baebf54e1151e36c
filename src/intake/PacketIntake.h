#pragma once
// The single door through which every received line enters: recording capture,
// activity indicator, the packet cut at the first control character, decode, station table
// update.

#include "base/LastValueText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Clock;
class Decoder;
class LocaleTexts;
class StationTable;
struct PacketFields;

// Colours, 24-bit RGB with red in the low byte.
namespace StationColour {
constexpr std::int32_t Yellow = 65535;
constexpr std::int32_t LightRed = 8421631;
constexpr std::int32_t LightGreen = 8454016;
}  // namespace StationColour

class PacketIntake {
public:
    PacketIntake(Decoder& decoder, StationTable& table, const Clock& clock,
                 const LocaleTexts& locale, std::int32_t timeZoneBias);

    // Always true. `inputline` is never changed. A non-zero TimeDate (days since
    // 1899-12-30, local) is the reception time, with TimeOffset its zone bias in minutes.
    bool Processline(const std::string& inputline, const std::string& datasource,
                     double TimeDate = 0, std::int16_t TimeOffset = 0);
    // The same for a line the caller gives up: it is used as the private copy.
    bool Processline(std::string&& inputline, const std::string& datasource, double TimeDate = 0,
                     std::int16_t TimeOffset = 0);

    // The activity indicator's caption: "-" at start, then | / - \ | ...
    const std::string& activityCaption() const { return activityCaption_; }
    // Called after every turn of the indicator.
    std::function<void(const std::string& caption)> onActivity;

    // Installed by the main window: offered every line once, whole, as received.
    std::function<void(std::string_view line)> captureLine;

    // Installed by the pipeline: asked before a decoded position is written to the table or a
    // killed object or item taken off it, with the line as it will be stored; false keeps the
    // station out of the table and leaves its row as it is.
    std::function<bool(std::string_view line, const PacketFields& fields)> admitStation;

    // Installed by the pipeline: a killed object or item, named by its name. Such a report
    // writes no row; without this hook it is only dropped.
    std::function<void(const std::string& name)> removeKilled;

private:
    void turnActivityIndicator();
    // Decodes `text` (a part of `line`) and, when it yields a position, writes the station with
    // `line` as its Line column, handing the text over.
    void processPiece(std::string& line, std::string_view text, const std::string& datasource,
                      double TimeDate, std::int16_t TimeOffset);

    Decoder& decoder_;
    StationTable& table_;
    const Clock& clock_;
    const LocaleTexts& locale_;
    std::int32_t timeZoneBias_;
    std::string activityCaption_ = "-";
    LastValueText heardText_;
};
