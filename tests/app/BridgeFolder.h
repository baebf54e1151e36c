#pragma once
// The program's own bridge library reads its settings once, at its first call: one data
// folder and one NMEA port per test process, shared by every test that loads the bridge.

#include "support/NmeaChecksum.h"
#include "support/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

struct BridgeFolder {
    // In memory where the system offers it: the bridge rewrites its file every 20 ms while
    // stations change, and on a disk file system each write is flushed to the disk.
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/vistrel-bridge-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/vistrel-bridge-XXXXXX")};
    quint16 port = freeLoopbackPort();

    BridgeFolder()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("config/Harlune")));
        QFile settings(dir.filePath(QStringLiteral("config/Harlune/Harlune.conf")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write(QStringLiteral("[bridge]\nfolder=%1\nport=%2\npublish_interval_ms=20\n")
                               .arg(dataPath())
                               .arg(port)
                               .toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    }
    QString dataPath() const { return dir.filePath(QStringLiteral("data")); }
    QString gpxPath() const { return dir.filePath(QStringLiteral("data/waypoints.gpx")); }
};

inline BridgeFolder& bridgeFolder()
{
    static BridgeFolder folder;
    return folder;
}
