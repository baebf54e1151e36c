#include "intake/PacketIntake.h"

#include "aprs/Decoder.h"
#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "base/NumberText.h"
#include "intake/PacketText.h"
#include "intake/StationTable.h"

#include <cmath>
#include <utility>

namespace {

constexpr std::size_t longLineLength = 40;

// Halves go to the even neighbour, whatever the floating-point rounding mode.
double roundHalfEven(double value)
{
    const double rounded = std::round(value);
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2 * std::round(value / 2);
    return rounded;
}

// The symbol a decode carried, the position's own or else Mic-E's; zeros when none. Table
// bytes other than the two tables and an overlay character (a digit or capital letter) and
// code bytes outside the printable range carry no symbol.
std::pair<char, char> reportedSymbol(const PacketFields& fields)
{
    const auto valid = [](const std::string& table, const std::string& code) {
        if (table.size() != 1 || code.size() != 1 || code[0] < '!' || code[0] > '~')
            return false;
        const char t = table[0];
        return t == '/' || t == '\\' || (t >= '0' && t <= '9') || (t >= 'A' && t <= 'Z');
    };
    if (valid(fields.symbolTable, fields.symbolCode))
        return {fields.symbolTable[0], fields.symbolCode[0]};
    if (valid(fields.micESymbolTable, fields.micESymbolCode))
        return {fields.micESymbolTable[0], fields.micESymbolCode[0]};
    return {0, 0};
}

}  // namespace

PacketIntake::PacketIntake(Decoder& decoder, StationTable& table, const Clock& clock,
                           const LocaleTexts& locale, std::int32_t timeZoneBias)
    : decoder_(decoder),
      table_(table),
      clock_(clock),
      locale_(locale),
      timeZoneBias_(timeZoneBias)
{ }

void PacketIntake::turnActivityIndicator()
{
    if (activityCaption_ == "|")
        activityCaption_ = "/";
    else if (activityCaption_ == "/")
        activityCaption_ = "-";
    else if (activityCaption_ == "-")
        activityCaption_ = "\\";
    else
        activityCaption_ = "|";
}

IntakeResult PacketIntake::read(std::string_view line, const std::string& datasource,
                                double TimeDate, std::int16_t TimeOffset)
{
    return readPacket(
        line, [line] { return std::string(line); }, datasource, TimeDate, TimeOffset);
}

IntakeResult PacketIntake::read(std::string&& line, const std::string& datasource, double TimeDate,
                                std::int16_t TimeOffset)
{
    return readPacket(
        line, [&line] { return std::move(line); }, datasource, TimeDate, TimeOffset);
}

bool PacketIntake::Processline(std::string_view inputline, const std::string& datasource,
                               double TimeDate, std::int16_t TimeOffset)
{
    const IntakeResult result = read(inputline, datasource, TimeDate, TimeOffset);
    if (result.outcome == IntakeResult::Outcome::Position)
        table_.UpdateStation(result.report);
    return true;
}

template <typename LineSource>
IntakeResult PacketIntake::readPacket(std::string_view line, LineSource&& takeLine,
                                      const std::string& datasource, double TimeDate,
                                      std::int16_t TimeOffset)
{
    turnActivityIndicator();
    IntakeResult result;
    // Every link delivers one packet per line, so the text after an unwanted character is the
    // rest of the same packet (a comment in UTF-8, a stray CR), never a packet of its own:
    // decoded, a comment could place a station under any callsign. The working line is the
    // text up to the first unwanted character, after those at the very start are skipped.
    std::string working(packetText(line));
    decoder_.decodeLine(working);
    const PacketFields& fields = decoder_.fields();
    if (!fields.hasPosition)
        return result;
    StationReport& report = result.report;
    report.name = fields.stationName;
    // A killed object or item is gone: it is taken off, not placed where it was.
    if (fields.killed) {
        result.outcome = IntakeResult::Outcome::Killed;
        report.line = takeLine();
        return result;
    }
    result.outcome = IntakeResult::Outcome::Position;

    std::int32_t colour = StationColour::Yellow;
    std::string weather;
    if (!fields.windSpeed.empty()) {
        weather += "Wind Speed and Direction :: ";
        weather += fields.windSpeed;
        weather += "Knots ";
        weather += fields.windDirection;
        weather += "Deg\r\n";
        colour = StationColour::LightRed;
    }
    const double temperature = numericValue(fields.temperature);
    if (temperature != 0) {
        const double fahrenheit = roundHalfEven(temperature);
        weather += "Temperature :: ";
        weather += fields.temperature;
        weather += "F or ";
        weather += locale_.generalNumber((fahrenheit - 32) * 5 / 9);
        weather += "C\r\n";
    }

    double receivedAt = TimeDate;
    double offsetMinutes = TimeOffset;
    const double now = clock_.nowLocal();
    if (TimeDate == 0) {
        receivedAt = now;
        offsetMinutes = static_cast<std::int16_t>(timeZoneBias_);
        report.receivedAtUtc = clock_.nowUtc();
    }
    const std::string& heard =
        heardText_.of(now, [this](double at) { return "Last Heard: " + locale_.generalDate(at); });

    std::string lineText;
    if (working.size() > longLineLength) {
        const std::size_t half = working.size() / 2;
        lineText.reserve(working.size() + 5);
        lineText.append(working, 0, half);
        lineText += "\r\n   ";
        lineText.append(working, half);
    } else {
        lineText = working;
    }
    if (fields.speed > 0 || fields.course > 0 || fields.altitude > 0) {
        lineText += "\r\nSpeed ";
        lineText += locale_.generalNumber(fields.speed);
        lineText += " knots, Course ";
        lineText += wholeNumberText(fields.course);
        lineText += " degrees, Altitude ";
        lineText += wholeNumberText(fields.altitude);
        lineText += ' ';
        colour = StationColour::LightGreen;
    }

    std::string description = "\r\n" + weather + lineText + "\r\n" + heard + "\r\n";
    const double latitude = DecimalDegrees(fields.latDegrees, fields.latMinutes, fields.latSeconds);
    const double longitude =
        DecimalDegrees(fields.lonDegrees, fields.lonMinutes, fields.lonSeconds);

    report.latitude = latitude;
    report.longitude = longitude;
    report.altitude = fields.altitude;
    report.speed = fields.speed;
    report.course = fields.course;
    report.description = std::move(description);
    report.datasource = datasource;
    report.line = takeLine();
    report.colour = colour;
    report.receivedAt = receivedAt;
    report.offsetMinutes = offsetMinutes;
    const auto [symbolTable, symbolCode] = reportedSymbol(fields);
    report.symbolTable = symbolTable;
    report.symbolCode = symbolCode;
    report.isObject = fields.dataTypeName == "Object";
    report.isItem = fields.dataTypeName == "Item";
    report.comment = fields.comment;
    return result;
}
