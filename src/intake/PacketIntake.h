#pragma once
// The single door through which every received line enters: the activity indicator, the
// packet cut at the first control character, decode, and the station report the line makes.
// It calls nobody back: it returns what the line yielded, and whoever feeds it decides.

#include "base/LastValueText.h"
#include "intake/StationTable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Clock;
class Decoder;
class LocaleTexts;
struct PacketFields;

// Colours, 24-bit RGB with red in the low byte.
namespace StationColour {
constexpr std::int32_t Yellow = 65535;
constexpr std::int32_t LightRed = 8421631;
constexpr std::int32_t LightGreen = 8454016;
}  // namespace StationColour

// What one line yielded.
struct IntakeResult {
    enum class Outcome {
        Nothing,   // no position: nothing to write
        Position,  // `report` is the station as the table writes it
        Killed,    // an object or item was killed: `report` holds only its name and line
    };
    Outcome outcome = Outcome::Nothing;
    // Its line is the received line as it came, every byte included.
    StationReport report;
};

class PacketIntake {
public:
    PacketIntake(Decoder& decoder, StationTable& table, const Clock& clock,
                 const LocaleTexts& locale, std::int32_t timeZoneBias);

    // Decodes one line and returns what it yielded, writing nothing; the decoder's fields are
    // the line's results until the next line. A non-zero TimeDate (days since 1899-12-30,
    // local) is the reception time, with TimeOffset its zone bias in minutes.
    IntakeResult read(std::string_view line, const std::string& datasource, double TimeDate = 0,
                      std::int16_t TimeOffset = 0);
    // The same for a line the caller gives up: it becomes the report's line, not copied.
    IntakeResult read(std::string&& line, const std::string& datasource, double TimeDate = 0,
                      std::int16_t TimeOffset = 0);

    // Reads the line and writes the station it placed into the table; a killed object or item
    // is only dropped. For a table of one's own (an index, an export). Always true.
    bool Processline(std::string_view inputline, const std::string& datasource, double TimeDate = 0,
                     std::int16_t TimeOffset = 0);

    // The activity indicator's caption, turned by every line read: "-" at start, then
    // | / - \ | ...
    const std::string& activityCaption() const { return activityCaption_; }

private:
    void turnActivityIndicator();
    // Decodes the packet of `line`; when it yields a position or a kill, `line` gives the
    // report its Line (only then is it asked for, and only once).
    template <typename LineSource>
    IntakeResult readPacket(std::string_view line, LineSource&& takeLine,
                            const std::string& datasource, double TimeDate,
                            std::int16_t TimeOffset);

    Decoder& decoder_;
    StationTable& table_;
    const Clock& clock_;
    const LocaleTexts& locale_;
    std::int32_t timeZoneBias_;
    std::string activityCaption_ = "-";
    LastValueText heardText_;
};
