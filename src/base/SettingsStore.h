#pragma once
// The per-user settings store: texts addressed by section and key. The desktop program
// supplies one backed by the platform's settings; tests may supply their own.

#include <functional>
#include <set>
#include <string>
#include <vector>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text, or `defaultValue` when nothing is stored under that section and key.
    virtual std::string read(const std::string& section, const std::string& key,
                             const std::string& defaultValue) const = 0;
    // Replaces the stored text.
    virtual void write(const std::string& section, const std::string& key,
                       const std::string& value) = 0;

    // Readers tell here of a stored text they cannot use (no number, out of range) and of
    // what they use instead. Each section, key and text is kept once, in the words of
    // unusableSettingText, and told to onUnusable when that is installed.
    void reportUnusable(const std::string& section, const std::string& key,
                        const std::string& stored, const std::string& usedInstead) const;
    const std::vector<std::string>& unusable() const { return unusable_; }
    std::function<void(const std::string& text)> onUnusable;

private:
    mutable std::set<std::string> reported_;
    mutable std::vector<std::string> unusable_;
};

// "[aprsis] port=-14580 is not valid, 14580 is used instead"
std::string unusableSettingText(const std::string& section, const std::string& key,
                                const std::string& stored, const std::string& usedInstead);
