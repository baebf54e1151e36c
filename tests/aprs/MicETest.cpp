/*
 * Tests Mic-E packets, in which the destination carries the latitude, the hemispheres and the
 * longitude offset, while the information field carries longitude, speed, course, symbol and an
 * optional altitude. The lines are joined from shared byte strings, so a row can change one part
 * and keep the rest. The tables go through runLineCases, which compares the whole record after a
 * single decode. The later tests decode several lines with one Decoder to show that nothing
 * carries over, and read the symbol fields that the shared comparison leaves out.
 */
#include "ExpectFields.h"

#include "aprs/Decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Longitude 112 degrees 7.74 minutes (with the offset of 100 from the destination),
// speed 820 knots and course 651 degrees before folding, symbol "j/".
const std::string motion = bytes({40, 95, 102, 110, 34, 79}) + "j/";
// 5 metres in base 91 before the "}".
const std::string fiveMetres = "]" + bytes({34, 51, 119}) + "}";
// 30000 metres: (4 * 8281 + 75 * 91 + 51) - 10000.
const std::string balloon = ">" + bytes({37, 108, 84}) + "}balloon";

// Expected record for the latitude digits 332564, which is 33 25.64 N, together with the bytes of
// motion. Each information byte is its value plus 28: 40 gives 12 degrees, to which the offset
// adds 100, and 95 gives 67 minutes, from which 60 is taken to leave 7. The fractions become
// seconds, 0.64 * 60 = 38.4 and 0.74 * 60 = 44.4. West puts the minus on the degrees.
PacketFields workedExample(std::string destinationPath, const char* dataTypeName,
                           double altitude = 0, std::string comment = "")
{
    // Folding is a single subtraction and not a remainder: 820 - 800 = 20 and 651 - 400 = 251
    // here, but the bytes 188 and 36 in the table give speed 1600 - 800 = 800 and course 851 - 400
    // = 451. The altitude is expected in feet, 5 * 3.28083991666667 = 16.404 for five metres, and
    // 0 stands for none.
    return {.hasPosition = true,
            .stationName = "N0CALL",
            .destinationPath = std::move(destinationPath),
            .dataTypeName = dataTypeName,
            .lonDegrees = -112,
            .lonMinutes = 7,
            .lonSeconds = 44.4,
            .latDegrees = 33,
            .latMinutes = 25,
            .latSeconds = 38.4,
            .speed = 20,
            .course = 251,
            .altitude = altitude,
            .comment = std::move(comment)};
}

// Each destination character gives a latitude digit: S is 3, P is 0, K is a blank that counts as
// 0. Its kind gives a second fact, a plain digit against a letter from P on: south or north at
// position 4, offset 0 or 100 at position 5, east or west at position 6. So S32U5T loses the
// offset and lands at 12 degrees, and 332501 is 33 25.01 south, 12 east. K at position 4 or 6
// names no hemisphere, and the packet is refused.
TEST(MicETest, DecodesDestinationAndInformationBytes)
{
    // A false result does not mean an empty record, so hasPosition has to be asked before the
    // coordinates are used. Information cut after the longitude keeps both coordinates, and S32KVT
    // fails on its latitude but still fills longitude, speed and course. Speed and course share
    // the middle byte, so without the last byte neither is set. Longitude degrees fold after the
    // offset: 82 + 100 = 182 less 80 is 102, and 90 + 100 = 190 less 190 is 0, which west turns
    // into -0.0.
    runLineCases({
        {"worked example", "N0CALL>S32UVT:`" + motion, true, workedExample("S32UVT", "MIC-E")},
        {"apostrophe identifier", "N0CALL>S32UVT:'" + motion, true,
         workedExample("S32UVT", "Current D700/D7 Mic-E")},
        {"with altitude", "N0CALL>S32UVT:`" + motion + fiveMetres, true,
         workedExample("S32UVT", "MIC-E", 16.40419958333335)},
        {"balloon at 30 km", "N0CALL>S32UVT,WIDE1-1:`" + motion + balloon, true,
         workedExample("S32UVT,WIDE1-1", "MIC-E", 98425.1975000001, "balloon")},
        {"SSID after the destination", "N0CALL>S32UVT-3,WIDE2-1:`" + motion, true,
         workedExample("S32UVT-3,WIDE2-1", "MIC-E")},
        {"no longitude offset",
         "N0CALL>S32U5T:`" + motion,
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "S32U5T",
          .dataTypeName = "MIC-E",
          .lonDegrees = -12,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 32.4,
          .speed = 20,
          .course = 251}},
        {"south and east",
         "N0CALL>332501:`" + motion,
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "332501",
          .dataTypeName = "MIC-E",
          .lonDegrees = 12,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = -33,
          .latMinutes = 25,
          .latSeconds = 0.6,
          .speed = 20,
          .course = 251}},
        {"K blank in the latitude digits",
         "N0CALL>S3KUVT:`" + motion,
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "S3KUVT",
          .dataTypeName = "MIC-E",
          .lonDegrees = -112,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 33,
          .latMinutes = 5,
          .latSeconds = 38.4,
          .speed = 20,
          .course = 251}},
        {"K sets no latitude hemisphere",
         "N0CALL>S32KVT:`" + motion,
         false,
         {.stationName = "N0CALL",
          .destinationPath = "S32KVT",
          .dataTypeName = "MIC-E",
          .lonDegrees = -112,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .speed = 20,
          .course = 251}},
        {"K sets no longitude hemisphere",
         "N0CALL>S32UVK:`" + motion,
         false,
         {.stationName = "N0CALL",
          .destinationPath = "S32UVK",
          .dataTypeName = "MIC-E",
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 36,  // "3325.6 N": the blank is the last hundredths digit
          .speed = 20,
          .course = 251}},
        {"destination too short for the longitude",
         "N0CALL>S32UV:`" + motion,
         false,
         {.stationName = "N0CALL",
          .destinationPath = "S32UV",
          .dataTypeName = "MIC-E",
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 3.6,
          .speed = 20,
          .course = 251}},
        {"less than one degree north and west",
         "N0CALL>PP2UVT:`" + motion,
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "PP2UVT",
          .dataTypeName = "MIC-E",
          .lonDegrees = -112,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 0,
          .latMinutes = 25,
          .latSeconds = 38.4,
          .speed = 20,
          .course = 251}},
        {"speed and course folded once",
         "N0CALL>S32UVT:`" + bytes({40, 95, 102, 188, 36, 79}) + "j/",
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "S32UVT",
          .dataTypeName = "MIC-E",
          .lonDegrees = -112,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 38.4,
          .speed = 800,
          .course = 451}},
        {"longitude degrees 180 to 189 folded by 80",
         "N0CALL>S32UVT:`" + bytes({28 + 82, 95, 102, 110, 34, 79}) + "j/",
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "S32UVT",
          .dataTypeName = "MIC-E",
          .lonDegrees = -102,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 38.4,
          .speed = 20,
          .course = 251}},
        {"longitude degrees 190 to 199 folded by 190",
         "N0CALL>S32UVT:`" + bytes({28 + 90, 95, 102, 110, 34, 79}) + "j/",
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "S32UVT",
          .dataTypeName = "MIC-E",
          .lonDegrees = -0.0,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 38.4,
          .speed = 20,
          .course = 251}},
        {"information cut after the longitude",
         "N0CALL>S32UVT:`" + bytes({40, 95, 102}),
         false,
         {.stationName = "N0CALL",
          .destinationPath = "S32UVT",
          .dataTypeName = "MIC-E",
          .lonDegrees = -112,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 38.4}},
        {"information cut inside the longitude",
         "N0CALL>S32UVT:`" + bytes({40, 95}),
         false,
         {.stationName = "N0CALL",
          .destinationPath = "S32UVT",
          .dataTypeName = "MIC-E",
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 38.4}},
        {"information cut inside the course",
         "N0CALL>S32UVT:`" + bytes({40, 95, 102, 110, 34}),
         false,
         {.stationName = "N0CALL",
          .destinationPath = "S32UVT",
          .dataTypeName = "MIC-E",
          .lonDegrees = -112,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 38.4}},
        {"point in the first latitude column",
         "N0CALL>N32UVT:`" + motion,
         false,
         {.stationName = "N0CALL", .destinationPath = "N32UVT", .dataTypeName = "MIC-E"}},
    });
}

// Three base-91 bytes must stand before the }. With two, the text stays a comment; a type byte
// such as ] may come first and moves the brace one place on. In the colon row the bytes are 1, 30
// and 25: 8281 + 30 * 91 + 25 - 10000 = 1036 metres. Its :} must not be taken for the third-party
// mark, which counts at the end of the header.
TEST(MicETest, LongitudeOffsetAltitudeMarkAndRange)
{
    // 1036 metres whose base-91 text holds ":" before the "}".
    const std::string colonBraceAltitude = "]\"?:}Mobile";
    // The latitude limit is inclusive: 900P0P is 90 00.00 and passes, while 900P0Q is 90 00.01, or
    // 0.6 seconds too far, and fails with its fields filled. For the longitude, 207 - 28 = 179
    // with 59.99 minutes passes; 228 - 28 = 200 lies above both folding ranges and is refused,
    // although lonDegrees keeps it. In S32UKT the K also blanks the tenths digit, so 25.04 minutes
    // give 2.4 seconds.
    runLineCases({
        {"K at destination position 5 leaves the offset 0",
         "N0CALL>S32UKT:`" + motion,
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "S32UKT",
          .dataTypeName = "MIC-E",
          .lonDegrees = -12,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 2.4,
          .speed = 20,
          .course = 251}},
        {"brace at k = 3 gives no altitude", "N0CALL>S32UVT:`" + motion + bytes({34, 51}) + "}",
         true, workedExample("S32UVT", "MIC-E", 0, "\"3}")},
        {"brace at k = 4 gives the altitude",
         "N0CALL>S32UVT:`" + motion + bytes({34, 51, 119}) + "}", true,
         workedExample("S32UVT", "MIC-E", 16.40419958333335)},
        {"altitude text holding a colon before the brace",
         "N0CALL>S32UVT:`" + motion + colonBraceAltitude, true,
         workedExample("S32UVT", "MIC-E", 1036 * 3.28083991666667, "Mobile")},
        {"latitude exactly 90",
         "N0CALL>900P0P:`" + motion,
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "900P0P",
          .dataTypeName = "MIC-E",
          .lonDegrees = -12,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 90,
          .speed = 20,
          .course = 251}},
        {"latitude beyond 90",
         "N0CALL>900P0Q:`" + motion,
         false,
         {.stationName = "N0CALL",
          .destinationPath = "900P0Q",
          .dataTypeName = "MIC-E",
          .lonDegrees = -12,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 90,
          .latSeconds = 0.6,
          .speed = 20,
          .course = 251}},
        {"longitude 179 59.99 west",
         "N0CALL>S32U5T:`" + bytes({207, 87, 127, 110, 34, 79}) + "j/",
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "S32U5T",
          .dataTypeName = "MIC-E",
          .lonDegrees = -179,
          .lonMinutes = 59,
          .lonSeconds = 59.4,
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 32.4,
          .speed = 20,
          .course = 251}},
        {"longitude 200 degrees",
         "N0CALL>S32U5T:`" + bytes({228, 95, 102, 110, 34, 79}) + "j/",
         false,
         {.stationName = "N0CALL",
          .destinationPath = "S32U5T",
          .dataTypeName = "MIC-E",
          .lonDegrees = -200,
          .lonMinutes = 7,
          .lonSeconds = 44.4,
          .latDegrees = 33,
          .latMinutes = 25,
          .latSeconds = 32.4,
          .speed = 20,
          .course = 251}},
    });
}

// One Decoder takes three lines of the same content, so a value that is added to instead of set,
// or one left over from the line before, would show in the second or third record.
TEST(MicETest, DecodingTwiceGivesTheSameFields)
{
    Decoder decoder;
    decoder.initDecoder();
    std::vector<PacketFields> results;
    for (const char* identifier : {"`", "'", "`"}) {
        std::string line = "N0CALL>S32UVT:" + std::string(identifier) + motion + fiveMetres;
        EXPECT_TRUE(decoder.decodeLine(line));
        // Keeps a copy, because the next line overwrites the decoder's own record.
        results.push_back(decoder.fields());
    }
    // The apostrophe line has another type name, Current D700/D7 Mic-E, which is levelled here so
    // that one expected record fits the three results. Index 1 exists even after a failed decode,
    // since EXPECT_TRUE lets the loop go on.
    results[1].dataTypeName = results[0].dataTypeName;
    for (const PacketFields& f : results)
        expectFields(f, workedExample("S32UVT", "MIC-E", 16.40419958333335));
}

}  // namespace

// The symbol code and table follow the longitude and speed/course bytes; they go to the map's
// own fields, while symbolCode and symbolTable keep their reset values (the expectFields cases
// above prove that).
TEST(MicETest, SymbolBytesAfterSpeedAndCourseGoToTheMapsSymbolFields)
{
    // The bytes of motion without its symbol, so that each row can put its own symbol bytes behind
    // them.
    const std::string position = bytes({40, 95, 102, 110, 34, 79});
    struct Case {
        const char* name;
        std::string symbol;  // information field positions 8 and 9 and what follows
        const char* code;
        // An empty string means the field was not written. The packet still decodes without the
        // table byte, or without both symbol bytes, because longitude, speed and course are
        // complete before them.
        const char* table;
    } const cases[] = {
        {"car, primary table", ">/", ">", "/"},
        {"jeep with altitude after it", "j/" + fiveMetres, "j", "/"},
        {"alternate table", "k\\", "k", "\\"},
        {"digit overlay", "#2", "#", "2"},
        {"letter overlay", ">D", ">", "D"},
        {"code only: no table", ">", "", ""},
        {"no symbol bytes", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder decoder;
        decoder.initDecoder();
        std::string line = "N0CALL>S32UVT:`" + position + c.symbol;
        EXPECT_TRUE(decoder.decodeLine(line));
        EXPECT_EQ(decoder.fields().micESymbolCode, c.code);
        EXPECT_EQ(decoder.fields().micESymbolTable, c.table);
        // "0" is the reset value of symbolCode, while symbolTable and the two Mic-E symbol fields
        // start empty.
        EXPECT_EQ(decoder.fields().symbolCode, "0");
        EXPECT_EQ(decoder.fields().symbolTable, "");
    }
    // The next line's decode starts without them.
    Decoder decoder;
    // Both lines below must go through this one decoder; a new one for the second line would have
    // empty fields anyway and prove nothing.
    decoder.initDecoder();
    std::string micE = "N0CALL>S32UVT:`" + position + ">/";
    decoder.decodeLine(micE);
    std::string plain = "N0CALL>APRS:!4903.50N/07201.75W-";
    // A plain position puts its symbol into symbolCode and symbolTable and leaves the Mic-E fields
    // alone, so they can be empty afterwards only if they were reset between the two lines.
    decoder.decodeLine(plain);
    EXPECT_EQ(decoder.fields().micESymbolCode, "");
    EXPECT_EQ(decoder.fields().micESymbolTable, "");
}
