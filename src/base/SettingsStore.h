#pragma once
// The per-user settings store: texts addressed by section and key. The desktop program
// supplies one backed by the platform's settings; tests may supply their own.

#include <string>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text, or `defaultValue` when nothing is stored under that section and key.
    virtual std::string read(const std::string& section, const std::string& key,
                             const std::string& defaultValue) const = 0;
    // Replaces the stored text.
    virtual void write(const std::string& section, const std::string& key,
                       const std::string& value) = 0;
};
