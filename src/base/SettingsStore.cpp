#include "base/SettingsStore.h"

void SettingsStore::reportUnusable(const std::string& section, const std::string& key,
                                   const std::string& stored, const std::string& usedInstead) const
{
    const std::string text = unusableSettingText(section, key, stored, usedInstead);
    // Settings are read again whenever they are used: one report a wrong text is enough.
    if (!reported_.insert(text).second)
        return;
    unusable_.push_back(text);
    if (onUnusable)
        onUnusable(text);
}

std::string unusableSettingText(const std::string& section, const std::string& key,
                                const std::string& stored, const std::string& usedInstead)
{
    return "[" + section + "] " + key + "=" + stored + " is not valid, " + usedInstead +
           " is used instead";
}
