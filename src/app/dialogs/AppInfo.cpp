/*
 * Supplies the title and version strings, the latter built from three VISTREL_VERSION values.
 */
#include "app/dialogs/AppInfo.h"

QString applicationTitle()
{
    return QStringLiteral("Vistrel");
}

QString versionText()
{
    return QStringLiteral("Version %1.%2.%3")
        .arg(VISTREL_VERSION_MAJOR)
        .arg(VISTREL_VERSION_MINOR)
        .arg(VISTREL_VERSION_PATCH);
}
