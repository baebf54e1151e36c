// Entry point of the APRS decoder: header split, the third-party cut, and the
// dispatch on the data type identifier (APRS Protocol Reference 1.0.1, chapter 5).
// Lines come from the air: any byte may appear, the header may lack its ">", and an
// information field may be empty or start with an identifier nobody defined.

#include "aprs/Decoder.h"

#include "aprs/DecodeError.h"

#include <charconv>
#include <limits>

namespace {

void incrementSaturating(std::int32_t& counter)
{
    if (counter < std::numeric_limits<std::int32_t>::max())
        ++counter;
}

void appendNumber(std::string& text, int number)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    text.append(buffer, result.ptr);
}

}  // namespace

bool Decoder::initDecoder()
{
    dataTypeTable_ = {
        {'\x1c', "Current MIC-E"},
        {'!', "Position without Timestamp"},
        {'=', "Position with Timestamp"},
        {'@', "Stuff"},
        {'/', "Stuff"},
        {'>', "Status Report"},
        {':', "Message Report"},
        {';', "Object"},
        {'\'', "Current D700/D7 Mic-E"},
        {'`', "MIC-E"},
        {'$', "NMEA"},
        {')', "Item"},
    };
    dataTypeIndex_ = makeEmptyIndex();
    for (std::size_t i = 0; i < dataTypeTable_.size(); ++i)
        dataTypeIndex_[static_cast<unsigned char>(dataTypeTable_[i].identifier)] =
            static_cast<std::int8_t>(i);
    resetPacketFields();
    return true;
}

void Decoder::resetPacketFields()
{
    // clear() rather than fresh strings: the capacity is reused by the next line.
    fields_.hasPosition = false;
    fields_.stationName.clear();
    fields_.destinationPath.clear();
    fields_.dataTypeName.clear();
    fields_.symbolCode.assign(1, '0');
    fields_.symbolTable.clear();
    fields_.micESymbolCode.clear();
    fields_.micESymbolTable.clear();
    fields_.lonDegrees = 0;
    fields_.lonMinutes = 0;
    fields_.lonSeconds = 0;
    fields_.latDegrees = 0;
    fields_.latMinutes = 0;
    fields_.latSeconds = 0;
    fields_.speed = 0;
    fields_.course = 0;
    fields_.altitude = 0;
    fields_.windSpeed.clear();
    fields_.windDirection.clear();
    fields_.temperature.clear();
    fields_.killed = false;
    fields_.isItem = false;
    fields_.radioRange = 0;
    // Each line writes its comment once, appending to this empty text: cheaper than assign.
    fields_.comment.clear();
}

bool Decoder::decodeLine(std::string& line)
{
    std::size_t innerStart = 0;
    const bool result = decodeText(line, innerStart);
    if (innerStart > 0)
        line.erase(0, innerStart);
    return result;
}

bool Decoder::decodeText(std::string_view line)
{
    std::size_t innerStart = 0;
    return decodeText(line, innerStart);
}

bool Decoder::decodeText(std::string_view text, std::size_t& innerStart)
{
    resetPacketFields();

    // An igate forwards a packet heard elsewhere as a third-party packet, its information
    // field "}" and the inner packet; the inner packet is the one that counts, and the
    // caller goes on with it. A ":}" anywhere else is text: a comment or message cannot
    // speak for another station.
    auto colon = text.find(':');
    if (text.size() > 2 && colon != std::string_view::npos && colon + 1 < text.size() &&
        text[colon + 1] == '}') {
        innerStart = colon + 2;
        text.remove_prefix(innerStart);
        colon = text.find(':');
    }
    if (text.size() <= 2)
        return false;

    incrementSaturating(packetsReceived_);
    fields_.hasPosition = false;

    if (colon == std::string_view::npos) {
        resetPacketFields();
        return false;
    }
    const std::string_view header = text.substr(0, colon);
    const auto arrow = header.find('>');
    if (arrow != std::string_view::npos) {
        fields_.stationName.assign(header.substr(0, arrow));
        fields_.destinationPath.assign(header.substr(arrow + 1));
    } else {
        fields_.destinationPath.assign(header);
    }

    if (!decodeInformation(text.substr(colon + 1)))
        return false;
    incrementSaturating(goodPackets_);
    return true;
}

bool Decoder::decodeInformation(std::string_view info)
{
    bool found = false;
    if (const DecodeError* error = readInformation(info, found)) {
        traceParseError(*error, info);
        return false;
    }
    return found;
}

const DecodeError* Decoder::readInformation(std::string_view info, bool& found)
{
    found = false;
    if (info.empty())
        return &decodeErrors::unknownDataType;
    const char identifier = info.front();
    const int index = dataTypeIndex_[static_cast<unsigned char>(identifier)];
    if (index < 0)
        return &decodeErrors::unknownDataType;
    fields_.dataTypeName.assign(dataTypeTable_[static_cast<std::size_t>(index)].name);

    switch (identifier) {
    case '!':
    case '=':
    case '/':
    case '@':
        found = decodePosition(info);
        return nullptr;
    case '>':
        readStatus(info);
        found = true;
        return nullptr;
    case ':':
        found = true;
        return nullptr;
    case ';':
    case ')':
        found = decodeObject(info);
        return nullptr;
    case '$':
        return readNmea(info, found);
    case '\'':
    case '`':
        return readMicE(info, found);
    default:
        return nullptr;
    }
}

bool Decoder::decodeMicE(std::string_view info)
{
    bool found = false;
    if (const DecodeError* error = readMicE(info, found)) {
        traceParseError(*error, info);
        return false;
    }
    return found;
}

bool Decoder::decodeNmea(std::string_view info)
{
    bool found = false;
    if (const DecodeError* error = readNmea(info, found)) {
        traceParseError(*error, info);
        return false;
    }
    return found;
}

void Decoder::decoderTrace(const std::string& text) const
{
    if (traceObserver)
        traceObserver(text);
}

void Decoder::traceParseError(const DecodeError& error, std::string_view info) const
{
    if (!traceObserver)
        return;
    std::string text = "parsemsg ";
    appendNumber(text, error.number);
    text += error.description;
    text += info;
    decoderTrace(text);
}

void Decoder::tracePositionError(const DecodeError& error) const
{
    if (!traceObserver)
        return;
    std::string text = "position error ";
    appendNumber(text, error.number);
    text += error.description;
    text += error.source;
    decoderTrace(text);
}
