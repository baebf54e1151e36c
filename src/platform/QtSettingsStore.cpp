#include "platform/QtSettingsStore.h"

#include <QSettings>
#include <QStringList>

namespace {

const QString applicationName = QStringLiteral("Harlune");

QString settingsKey(const std::string& section, const std::string& key)
{
    return QString::fromStdString(section) + u'/' + QString::fromStdString(key);
}

}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            applicationName, applicationName))
{ }

QtSettingsStore::QtSettingsStore(const QString& iniFilePath)
    : settings_(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{ }

QtSettingsStore::~QtSettingsStore() = default;

std::string QtSettingsStore::read(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) const
{
    const QVariant value = settings_->value(settingsKey(section, key));
    if (!value.isValid())
        return defaultValue;
    // An unquoted value with commas in a hand-edited INI file reads as a list; the store
    // holds texts, so it is joined back into the text that was written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',').toStdString();
    return value.toString().toStdString();
}

void QtSettingsStore::write(const std::string& section, const std::string& key,
                            const std::string& value)
{
    settings_->setValue(settingsKey(section, key), QString::fromStdString(value));
    settings_->sync();
}

QString QtSettingsStore::fileName() const
{
    return settings_->fileName();
}
