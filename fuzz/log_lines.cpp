// The log readers on arbitrary lines: the timestamped text form (times read as UTC and on
// a local clock) and a row of Dire Wolf's CSV log. Checked: a line gives a packet only with
// a time; a text line's packet is the end of the line itself, a CSV row's a monitor line of
// its own making; neither holds a line end; the time of a packet survives being written as
// text and read back.

#include "FuzzSupport.h"

#include "recording/LogLine.h"

#include <string>

namespace {

void checkPacket(const LogLine& line)
{
    if (line.kind != LogLineKind::Packet)
        return;
    FUZZ_CHECK(line.packet.find_first_of("\r\n") == std::string::npos);
    const std::size_t arrow = line.packet.find('>');
    const std::size_t colon = line.packet.find(':');
    FUZZ_CHECK(arrow != std::string::npos && arrow > 0 && colon != std::string::npos &&
               colon > arrow);
    FUZZ_CHECK(parseIsoUtc(isoUtcText(line.utcMillis)) == line.utcMillis);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes = bytesOf(data, size);
    bytes = bytes.substr(0, bytes.find_first_of("\r\n"));

    const FixedOffsetZone zone(-345);
    for (const LogTimes& times : {LogTimes{}, LogTimes{true, &zone}}) {
        const LogLine line = readTimestampedLine(bytes, times);
        checkPacket(line);
        if (line.kind == LogLineKind::Packet)
            FUZZ_CHECK(bytes.ends_with(line.packet));
    }
    static const DireWolfCsv csv(
        "chan,utime,isotime,source,heard,level,error,dti,name,symbol,latitude,longitude,speed,"
        "course,altitude,frequency,offset,tone,system,status,telemetry,comment");
    checkPacket(csv.readRow(bytes));
    return 0;
}
