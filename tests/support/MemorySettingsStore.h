/*
 * Keeps settings in a map keyed by the pair of section and key, so that a test can fill or inspect
 * `values` directly.
 */
#pragma once
// A settings store in memory, for core tests.

#include "base/SettingsStore.h"

#include <map>
#include <string>
#include <utility>

class MemorySettingsStore final : public SettingsStore {
public:
    std::string read(const std::string& section, const std::string& key,
                     const std::string& defaultValue) const override
    {
        // Looked up with find rather than operator[], so that reading an absent key adds no entry.
        const auto it = values.find({section, key});
        return it == values.end() ? defaultValue : it->second;
    }
    void write(const std::string& section, const std::string& key,
               const std::string& value) override
    {
        values[{section, key}] = value;
    }
    std::map<std::pair<std::string, std::string>, std::string> values;
};
