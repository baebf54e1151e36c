// The serial settings readers on arbitrary stored texts. Checked: a speed is always one
// of the fixed list (the stored text itself when it is in the list), a port always 1 to 4
// (the stored number when it is one of them), the TNC line settings follow the speed, and
// whatever is written through the setters reads back in its allowed set.

#include "FuzzSupport.h"

#include "links/SerialSettings.h"
#include "support/MemorySettingsStore.h"

#include <array>
#include <string>

namespace {

constexpr std::array<std::string_view, 5> speeds{"1200", "2400", "4800", "9600", "19200"};

bool isListedSpeed(std::string_view text)
{
    for (std::string_view speed : speeds)
        if (text == speed)
            return true;
    return false;
}

void checkReaders(const SerialSettings& settings, const MemorySettingsStore& store)
{
    for (const char* section : {"serial", "modem"}) {
        const std::string speed = std::string_view(section) == "serial" ? settings.getSerialSpeed()
                                                                        : settings.getModemSpeed();
        const std::int16_t port = std::string_view(section) == "serial" ? settings.getSerialPort()
                                                                        : settings.getModemPort();
        FUZZ_CHECK(isListedSpeed(speed));
        FUZZ_CHECK(port >= 1 && port <= 4);

        const std::string storedSpeed = store.read(section, "speed", "9600");
        FUZZ_CHECK(speed == (isListedSpeed(storedSpeed) ? storedSpeed : "9600"));
        const std::string storedPort = store.read(section, "port", "1");
        if (storedPort.size() == 1 && storedPort[0] >= '1' && storedPort[0] <= '4')
            FUZZ_CHECK(port == storedPort[0] - '0');
    }
    FUZZ_CHECK(settings.tncLineSettings() == settings.getSerialSpeed() + ",N,8,1");
}

std::int16_t clamped(std::int16_t port)
{
    return port < 1 ? 1 : port > 4 ? 4 : port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Four stored texts separated by NUL: serial speed, serial port, modem speed, modem port.
    std::string_view input = bytesOf(data, size);
    std::array<std::string, 4> texts;
    for (std::string& text : texts) {
        const std::size_t end = std::min(input.find('\0'), input.size());
        text = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    MemorySettingsStore store;
    store.write("serial", "speed", texts[0]);
    store.write("serial", "port", texts[1]);
    store.write("modem", "speed", texts[2]);
    store.write("modem", "port", texts[3]);
    SerialSettings settings(store);
    checkReaders(settings, store);

    // Numbers from the stored texts' first bytes, through the setters.
    std::array<std::int16_t, 4> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::string& text = texts[i];
        numbers[i] = static_cast<std::int16_t>(
            (text.size() > 0 ? static_cast<unsigned char>(text[0]) : 0) |
            ((text.size() > 1 ? static_cast<unsigned char>(text[1]) : 0) << 8));
    }
    settings.setSerialSpeed(numbers[0]);
    settings.setSerialPort(numbers[1]);
    settings.setModemSpeed(numbers[2]);
    settings.setModemPort(numbers[3]);
    checkReaders(settings, store);
    FUZZ_CHECK(settings.getSerialPort() == clamped(numbers[1]));
    FUZZ_CHECK(settings.getModemPort() == clamped(numbers[3]));

    for (std::int16_t port = 1; port <= 4; ++port)
        FUZZ_CHECK(!settings.deviceForPort(port).empty());
    return 0;
}
