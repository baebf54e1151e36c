#pragma once

#include "base/SettingsStore.h"

#include <QString>

#include <memory>

class QSettings;

// The settings store on QSettings, per user, application name "Harlune": on Linux the INI
// file ~/.config/Harlune/Harlune.conf with one [section] per section, on Windows the
// user's registry area for program settings.
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    // An INI file at `iniFilePath` instead of the user's store (tests, portable setups).
    explicit QtSettingsStore(const QString& iniFilePath);
    ~QtSettingsStore() override;

    std::string read(const std::string& section, const std::string& key,
                     const std::string& defaultValue) const override;
    void write(const std::string& section, const std::string& key,
               const std::string& value) override;

    QString fileName() const;

private:
    std::unique_ptr<QSettings> settings_;
};
