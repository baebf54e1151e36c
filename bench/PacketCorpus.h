#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A deterministic mix of realistic APRS lines in monitor form: plain positions with and
// without extensions, timestamped positions, weather, objects, Mic-E, NMEA, status,
// messages, third-party, compressed and malformed lines, from `stations` distinct callsigns.
std::vector<std::string> makePacketCorpus(std::size_t count, std::size_t stations,
                                          std::uint32_t seed = 1);

// The callsign of station number n (0-based): distinct for every n.
std::string corpusCallsign(std::size_t n);
