#pragma once

#include <string>

// A sentence as it goes on the wire: its own line end cut, then "*hh" (the XOR of the bytes
// between "$" and "*") and CR LF.
inline std::string onTheWire(std::string sentence)
{
    while (!sentence.empty() && (sentence.back() == '\r' || sentence.back() == '\n'))
        sentence.pop_back();
    unsigned char checksum = 0;
    for (std::size_t i = 1; i < sentence.size(); ++i)
        checksum ^= static_cast<unsigned char>(sentence[i]);
    constexpr char hex[] = "0123456789ABCDEF";
    return sentence + '*' + hex[checksum >> 4] + hex[checksum & 15] + "\r\n";
}
