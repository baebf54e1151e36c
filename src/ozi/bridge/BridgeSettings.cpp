#include "BridgeSettings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace {

// The carriage return is included so that lines ending in CR LF parse alike. The result points
// into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    // A relative HOME is passed over in favour of the user database, and /tmp is the last resort.
    if (home != nullptr && home[0] == '/')
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback.
std::string baseFolder(const char* variable, const std::string& fallback)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

// The whole value as a number within [lowest, highest]; nothing otherwise.
std::optional<unsigned> wholeNumber(std::string_view value, unsigned lowest, unsigned highest)
{
    unsigned number = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
    const bool whole = result.ec == std::errc() && result.ptr == value.data() + value.size();
    return whole && number >= lowest && number <= highest ? std::optional(number) : std::nullopt;
}

}  // namespace

BridgeSettings parseBridgeSettings(std::string_view settingsText, std::string defaultFolder,
                                   std::vector<UnusableBridgeSetting>* unusable)
{
    const auto number = [unusable](std::string_view key, std::string_view value, unsigned lowest,
                                   unsigned highest, unsigned fallback) {
        if (const std::optional<unsigned> result = wholeNumber(value, lowest, highest))
            return *result;
        if (unusable != nullptr)
            unusable->push_back({std::string(key), std::string(value), std::to_string(fallback)});
        return fallback;
    };
    BridgeSettings settings;
    settings.folder = std::move(defaultFolder);
    bool inSection = false;
    while (!settingsText.empty()) {
        const auto end = settingsText.find('\n');
        const std::string_view line = trimmed(settingsText.substr(0, end));
        settingsText =
            end == std::string_view::npos ? std::string_view() : settingsText.substr(end + 1);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            inSection = line == "[bridge]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inSection || equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        std::string_view value = trimmed(line.substr(equals + 1));
        // Qt's settings store quotes values that contain special characters.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (key == "folder" && !value.empty()) {
            if (value.substr(0, 2) == "~/")
                settings.folder = homeFolder() + std::string(value.substr(1));
            else
                settings.folder = std::string(value);
        } else if (key == "port") {
            settings.port = static_cast<std::uint16_t>(number(key, value, 1, 65535, 10110));
        } else if (key == "publish_interval_ms") {
            settings.publishInterval =
                std::chrono::milliseconds(number(key, value, 1, 3600000, 1000));
        }
    }
    return settings;
}

BridgeSettings loadBridgeSettings()
{
    const std::string home = homeFolder();
    const std::string file =
        baseFolder("XDG_CONFIG_HOME", home + "/.config") + "/Harlune/Harlune.conf";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    return parseBridgeSettings(text.str(),
                               baseFolder("XDG_DATA_HOME", home + "/.local/share") + "/Harlune");
}
