// Writes the benchmark corpus to standard output, one line per packet, for comparing
// vistrel-decode with other decoders on the same file.
// Usage: vistrel_corpus [LINES] [STATIONS]

#include "PacketCorpus.h"

#include <charconv>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    std::size_t lines = 300000;
    std::size_t stations = 10000;
    if (argc > 1)
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), lines);
    if (argc > 2)
        std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), stations);
    for (const auto& line : makePacketCorpus(lines, stations == 0 ? 1 : stations)) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
