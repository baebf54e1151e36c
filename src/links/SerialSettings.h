#pragma once
// The stored port settings of the TNC and of the modem, and the serial devices that the
// port numbers 1 to 4 stand for. Everything is kept as text in the settings store.

#include <cstdint>
#include <string>

class SettingsStore;

class SerialSettings {
public:
    explicit SerialSettings(SettingsStore& store) : store_(store) { }

    // The stored speed if it is exactly "1200", "2400", "4800", "9600" or "19200", else "9600".
    std::string getSerialSpeed() const;
    // The stored port number: above 4 reads as 4; below 1 or not a number reads as 1.
    std::int16_t getSerialPort() const;
    void setSerialSpeed(std::int16_t speed);
    void setSerialPort(std::int16_t port);

    std::string getModemSpeed() const;
    std::int16_t getModemPort() const;
    void setModemSpeed(std::int16_t speed);
    void setModemPort(std::int16_t port);

    // "9600,N,8,1": the TNC's speed, no parity, 8 data bits, 1 stop bit.
    std::string tncLineSettings() const;
    // The device of port 1 to 4: "devices"/"COM1".."COM4", by default /dev/ttyS0../dev/ttyS3
    // (COM1..COM4 on Windows).
    std::string deviceForPort(std::int16_t port) const;

private:
    std::string speed(const char* section) const;
    std::int16_t port(const char* section) const;

    SettingsStore& store_;
};
