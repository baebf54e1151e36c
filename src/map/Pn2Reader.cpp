/*
 * PN2 bytes are decoded in one forward pass. readPn2File loads the file into memory, and readPn2
 * runs a Pn2Parser over the bytes, whose readRecord reads the headers and readShape the nodes,
 * both drawing numbers from a ByteReader. A fault sets a message through stop() and travels up as
 * false to parse(), where fail() adds the byte position. Shapes completed before the fault stay in
 * the result, so a caller has to look at the error as well.
 */
#include "map/Pn2Reader.h"

#include "base/NumberText.h"

#include <fstream>
#include <iterator>

namespace {

// Coordinates are whole 120ths of a degree: 90 degrees are 10800 units and 180 are 21600, so both
// fit in 16 signed bits.
constexpr int unitsPerDegree = 120;
constexpr std::uint8_t multiPartFlag = 4;

// Reads big-endian numbers from bytes it does not own, which must outlive it. A read that lacks
// bytes returns false and changes neither the position nor the value.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) { }

    bool u8(std::uint8_t& value) { return take(1, value); }
    bool u32(std::uint32_t& value) { return take(4, value); }
    bool i16(std::int16_t& value)
    {
        // Assembled unsigned and then reinterpreted, so the bytes FF FE give -2.
        std::uint16_t raw = 0;
        if (!take(2, raw))
            return false;
        value = static_cast<std::int16_t>(raw);
        return true;
    }
    bool i8(std::int8_t& value)
    {
        std::uint8_t raw = 0;
        if (!take(1, raw))
            return false;
        value = static_cast<std::int8_t>(raw);
        return true;
    }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }

private:
    template <typename T>
    bool take(std::size_t size, T& value)
    {
        // Comparing with what remains avoids a sum of position and size that could overflow.
        if (remaining() < size)
            return false;
        T result = 0;
        // The first byte is the highest: 01 02 gives 1 * 256 + 2 = 258.
        for (std::size_t i = 0; i < size; ++i)
            result =
                static_cast<T>((result << 8) | static_cast<unsigned char>(bytes_[position_ + i]));
        position_ += size;
        value = result;
        return true;
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
};

bool validLatitude(int units)
{
    return units >= -90 * unitsPerDegree && units <= 90 * unitsPerDegree;
}

bool validLongitude(int units)
{
    return units >= -180 * unitsPerDegree && units <= 180 * unitsPerDegree;
}

Pn2Point pointAt(int latitude, int longitude)
{
    return {double(latitude) / unitsPerDegree, double(longitude) / unitsPerDegree};
}

class Pn2Parser {
public:
    explicit Pn2Parser(std::string_view bytes) : in_(bytes) { }

    // Works once per parser, because the result is moved out and the reader stays at the end.
    Pn2File parse()
    {
        std::uint8_t version = 0;
        std::uint32_t shapes = 0;
        std::uint8_t hasColour = 0;
        if (!in_.u8(version) || !in_.u32(shapes) || !in_.u8(hasColour))
            return fail("the header is incomplete");
        if (version != 2)
            return fail("version " + numberText(version) + " is not supported");
        hasColour_ = hasColour != 0;
        // The count is of shapes, the parts of a multi-part record counted one by one.
        for (double record = 1; result_.shapes.size() < shapes; ++record) {
            // A record may have no parts and add no shape, but it still uses at least the 5 bytes
            // of its header, so the loop ends when the bytes do.
            if (!readRecord())
                return fail(error_ + " in record " + numberText(record));
        }
        // Bytes left over count as an error too, although all the shapes were read.
        if (in_.remaining() != 0)
            return fail(numberText(double(in_.remaining())) + " bytes after the last record");
        result_.bytesRead = in_.position();
        // The explicit move is needed: returning a member would otherwise copy every shape.
        return std::move(result_);
    }

private:
    Pn2File fail(const std::string& what)
    {
        result_.bytesRead = in_.position();
        result_.error = what + " (at byte " + numberText(double(in_.position())) + ")";
        return std::move(result_);
    }

    bool readRecord()
    {
        std::uint8_t flag = 0;
        std::uint32_t id = 0;
        if (!in_.u8(flag) || !in_.u32(id))
            return stop("the record header is incomplete");
        // The colour byte comes only where the id differs from the record before, and is read just
        // to step past it. previousId_ starts at 0, so a first record with id 0 is read as having
        // none.
        if (id != previousId_ && hasColour_) {
            std::uint8_t colour = 0;
            if (!in_.u8(colour))
                return stop("the colour index is missing");
        }
        previousId_ = id;
        if (flag != multiPartFlag)
            return readShape(flag, id);
        std::uint8_t parts = 0;
        if (!in_.u8(parts))
            return stop("the part count is missing");
        for (int part = 0; part < parts; ++part) {
            std::uint8_t partFlag = 0;
            std::uint32_t partId = 0;
            if (!in_.u8(partFlag) || !in_.u32(partId))
                return stop("a part header is incomplete");
            // Refusing nested parts keeps the structure to two levels.
            if (partFlag == multiPartFlag)
                return stop("a part holds parts");
            // The part's own id is dropped and the record's id passed on, so that all parts carry
            // the same featureId.
            if (!readShape(partFlag, id))
                return false;
        }
        return true;
    }

    bool readShape(std::uint8_t flag, std::uint32_t id)
    {
        // Checked before the cast below, so that no flag above Inner becomes a Pn2ShapeKind.
        if (flag > static_cast<std::uint8_t>(Pn2ShapeKind::Inner))
            return stop("unknown flag " + numberText(flag));
        std::uint32_t nodes = 0;
        if (!in_.u32(nodes))
            return stop("the node count is missing");
        // Every node takes at least 6 bytes: a count beyond that is a fault, not a reservation.
        if (nodes > in_.remaining() / 6)
            return stop("the node count " + numberText(double(nodes)) + " exceeds the file");
        Pn2Shape shape;
        shape.kind = static_cast<Pn2ShapeKind>(flag);
        shape.featureId = id;
        shape.points.reserve(nodes);
        // Each node is an absolute position and a count, followed by that many pairs of one-byte
        // offsets.
        for (std::uint32_t node = 0; node < nodes; ++node) {
            std::int16_t latitude = 0;
            std::int16_t longitude = 0;
            std::int16_t steps = 0;
            if (!in_.i16(latitude) || !in_.i16(longitude) || !in_.i16(steps))
                return stop("a node is incomplete");
            if (!validLatitude(latitude) || !validLongitude(longitude))
                return stop("a node lies outside the world");
            shape.points.push_back(pointAt(latitude, longitude));
            for (int step = 0; step < steps; ++step) {
                std::int8_t dLatitude = 0;
                std::int8_t dLongitude = 0;
                if (!in_.i8(dLatitude) || !in_.i8(dLongitude))
                    return stop("a relative node is incomplete");
                // Offsets count from the absolute node, not from the previous step: at latitude
                // 1200, offsets 5 and 8 give 1205 and 1208, not 1213. The sum is an int, so it
                // cannot wrap before the range check.
                const int stepLatitude = latitude + dLatitude;
                const int stepLongitude = longitude + dLongitude;
                if (!validLatitude(stepLatitude) || !validLongitude(stepLongitude))
                    return stop("a relative node lies outside the world");
                shape.points.push_back(pointAt(stepLatitude, stepLongitude));
            }
        }
        // Reached only by a complete shape; a fault further up discards the points read so far.
        result_.shapes.push_back(std::move(shape));
        return true;
    }

    bool stop(std::string what)
    {
        error_ = std::move(what);
        return false;
    }

    ByteReader in_;
    bool hasColour_ = false;
    std::uint32_t previousId_ = 0;
    std::string error_;
    Pn2File result_;
};

}  // namespace

std::size_t Pn2File::pointCount() const
{
    std::size_t count = 0;
    for (const Pn2Shape& shape : shapes)
        count += shape.points.size();
    return count;
}

Pn2File readPn2(std::string_view bytes)
{
    return Pn2Parser(bytes).parse();
}

Pn2File readPn2File(const std::string& path)
{
    // Binary mode keeps the platform from translating line ends, which would shift the bytes.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Pn2File missing;
        missing.error = "cannot open " + path;
        return missing;
    }
    // The parser only views these bytes, so the string has to live until readPn2 returns.
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return readPn2(bytes);
}
