#pragma once
// APRS decoder: turns one monitor-form line (SRC>DEST,PATH:INFO) into PacketFields.
// Follows the APRS Protocol Reference 1.0.1 for the uncompressed and compressed position,
// object, item, weather, status and Mic-E formats, the APRS 1.2 DAO extension, and NMEA 0183
// for the RMC, GGA and GLL sentences.

#include "aprs/NumericValue.h"
#include "aprs/PacketFields.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DecodeError;

class Decoder {
public:
    struct DataType {
        char identifier;
        std::string name;
    };

    // Builds dataTypeTable and resets the fields. Always true.
    bool initDecoder();
    void resetPacketFields();

    // Decodes one line. When its information field starts with "}" (a third-party
    // packet), `line` is replaced by the inner packet after it. True when the information
    // field decoded. Never throws.
    bool decodeLine(std::string& line);
    // The same decode for a caller that does not go on with the inner packet.
    bool decodeText(std::string_view line);

    // Each takes the information field with its identifier and writes fields().
    bool decodeInformation(std::string_view info);
    bool decodePosition(std::string_view info);
    bool decodeObject(std::string_view info);
    void decodeWeather(std::string_view weather);
    bool decodeMicE(std::string_view info);
    bool decodeNmea(std::string_view info);

    // Reads a coordinate text such as 4903.50N into the latitude or longitude fields
    // named by its last character; returns the signed degrees written, 0 when the last
    // character is no hemisphere letter, and nullopt (nothing written) for a malformed text.
    std::optional<double> parseCoordinate(std::string_view text);

    // Receives every diagnostic text. Takes no action; tests may install an observer.
    // The texts are only composed while an observer is installed.
    void decoderTrace(const std::string& text) const;
    std::function<void(const std::string&)> traceObserver;

    const PacketFields& fields() const { return fields_; }
    const std::vector<DataType>& dataTypeTable() const { return dataTypeTable_; }
    std::int32_t packetsReceived() const { return packetsReceived_; }
    std::int32_t goodPackets() const { return goodPackets_; }

private:
    friend struct DecoderTestAccess;  // tests preset the counters near their limit

    // A coordinate text of the usual form ("4903.50N") read as whole numbers.
    struct PlainCoordinate {
        std::uint64_t degrees = 0;  // the digits before the two minute digits, 0 when none
        std::uint32_t minutes = 0;
        std::uint32_t hundredths = 0;  // of a minute
    };
    static std::optional<PlainCoordinate> readPlainCoordinate(std::string_view text);
    static bool positiveCoordinateText(std::string_view text,
                                       const std::optional<PlainCoordinate>& plain);

    struct Coordinate {
        double degrees = 0;
        char hemisphere = 0;  // 'N', 'S', 'E', 'W', or 0 when nothing was written
    };

    // Decodes `text`; a third-party packet's inner packet starts at `innerStart`.
    bool decodeText(std::string_view text, std::size_t& innerStart);

    // The workers: a non-null result is the error that ended the decode.
    const DecodeError* readInformation(std::string_view info, bool& found);
    const DecodeError* readPosition(std::string_view info, bool& found);
    const DecodeError* readObject(std::string_view info, bool& found);
    const DecodeError* readMicE(std::string_view info, bool& found);
    const DecodeError* readNmea(std::string_view info, bool& found);
    void readStatus(std::string_view info);
    // A compressed position block (symbol table, 4 + 4 base-91 bytes, symbol code, the cs and
    // compression-type bytes, then the comment); writes hasPosition and returns it.
    bool readCompressedPosition(std::string_view block);
    // The comment after a weather report's values ("g005t077r000..."), which are skipped.
    void readWeatherComment(std::string_view elements);
    // Extensions found anywhere in fields_.comment: read, then cut out of the comment.
    bool readAltitudeInComment();
    void applyDao();
    const DecodeError* readCoordinate(std::string_view text, Coordinate& out);
    // The same with the text's usual form already read, when it has that form.
    const DecodeError* readCoordinate(std::string_view text,
                                      const std::optional<PlainCoordinate>& plain, Coordinate& out);

    bool positionFound(const Coordinate& latitude, const Coordinate& longitude) const;
    void traceParseError(const DecodeError& error, std::string_view info) const;
    void tracePositionError(const DecodeError& error) const;

    PacketFields fields_;
    std::vector<DataType> dataTypeTable_;
    std::array<std::int8_t, 256> dataTypeIndex_ = makeEmptyIndex();
    std::int32_t packetsReceived_ = 0;
    std::int32_t goodPackets_ = 0;
    // Reused between lines so that building coordinate texts does not allocate.
    std::string latitudeText_;
    std::string longitudeText_;

    static constexpr std::array<std::int8_t, 256> makeEmptyIndex()
    {
        std::array<std::int8_t, 256> index{};
        index.fill(-1);
        return index;
    }
};

// Signed decimal degrees from degrees, minutes and seconds; negative when the degrees
// are negative, negative zero included.
inline double DecimalDegrees(double degrees, double minutes, double seconds)
{
    const double magnitude = std::fabs(degrees) + minutes / 60 + seconds / 3600;
    return std::signbit(degrees) ? -magnitude : magnitude;
}
