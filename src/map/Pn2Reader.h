#pragma once
// Marble's PN2 vector format (version 2), as Debian ships Natural Earth in marble-qt-data.
// Big-endian. Header: u8 version, u32 shape count (each part of a multi-part record counted), u8
// "has colour". A record: u8 flag (0 line, 1 ring, 2 outer boundary, 3 inner boundary, 4 several
// parts), u32 feature id, a u8 colour index only where the id changes and the header says so, then
// u32 node count and the nodes; a flag-4 record holds u8 n parts of (u8 flag, u32 id, u32 node
// count, nodes). A node is i16 latitude and i16 longitude in 1/120 degree, i16 n and n pairs of i8
// steps relative to that node.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Pn2ShapeKind : std::uint8_t { Line = 0, Ring = 1, Outer = 2, Inner = 3 };

struct Pn2Point {
    double latitude = 0;
    double longitude = 0;
};

struct Pn2Shape {
    Pn2ShapeKind kind = Pn2ShapeKind::Line;
    std::uint32_t featureId = 0;
    std::vector<Pn2Point> points;
};

struct Pn2File {
    std::vector<Pn2Shape> shapes;
    std::size_t bytesRead = 0;
    // Empty when the whole file was read; otherwise what stopped the reader and where.
    std::string error;

    bool ok() const { return error.empty(); }
    std::size_t pointCount() const;
};

// Never throws: a short, oversized or malformed input gives the shapes read before the fault.
Pn2File readPn2(std::string_view bytes);
// The error names the file when it cannot be opened.
Pn2File readPn2File(const std::string& path);
