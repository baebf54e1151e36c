#pragma once
// What the main-window tests share: a clock that stands still, options that fix the
// locale, time zone, screen and map library, and lookups of the window's message boxes.

#include "app/main/frmMain.h"
#include "support/FixedClock.h"
#include "support/TestPeers.h"

#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// English (United States), bias -60, a 1024 x 768 screen at 96 dpi, no map library.
inline frmMainOptions testWindowOptions(const Clock& clock,
                                        const QString& locale = QStringLiteral("en_US"))
{
    frmMainOptions o;
    o.locale = QLocale(locale);
    o.clock = &clock;
    o.timeZoneBias = -60;
    o.screenGeometry = QRect(0, 0, 1024, 768);
    o.logicalDotsPerInch = 96;
    o.statsRefreshMs = 10;
    o.oziLibrary = "/nonexistent/liboziapi.so";
    // The map window at its stored size, larger than the offscreen platform's screen.
    o.map.largest = QSize(1920, 1200);
    // Nothing kept across windows: each test starts with an empty table.
    o.stationsFile = QString();
    return o;
}

// The texts of the window's visible message boxes of that object name, oldest first.
inline QStringList visibleMessages(const frmMain& window,
                                   const QString& objectName = QStringLiteral("message"))
{
    QStringList texts;
    for (const QMessageBox* box : window.findChildren<QMessageBox*>(objectName))
        if (box->isVisible())
            texts << box->text();
    return texts;
}

// A window test with its own settings file in a folder that goes with the test.
// The window's AGWPE connection as the engine sees it, after the 36 bytes of its monitoring
// request have arrived and been read into `request`; nullptr when either does not come.
inline QTcpSocket* acceptAgwpeClient(QTcpServer& engine, QByteArray& request)
{
    if (!waitFor([&] { return engine.hasPendingConnections(); }, 5000))
        return nullptr;
    QTcpSocket* peer = engine.nextPendingConnection();
    if (!waitFor([&] { return peer->bytesAvailable() >= 36; }, 5000))
        return nullptr;
    request = peer->readAll();
    return peer;
}

// The "m" request: a 36-byte header whose kind byte is 'm', everything else zero.
inline QByteArray monitoringRequest()
{
    QByteArray request(36, '\0');
    request[4] = 'm';
    return request;
}

struct WindowFixture : testing::Test {
    FixedClock clock{FixedClock::defaultLocal(), -60};
    QTemporaryDir folder;
    std::unique_ptr<frmMain> window;

    frmMainOptions options() const
    {
        frmMainOptions o = testWindowOptions(clock);
        o.settingsFile = folder.filePath(QStringLiteral("Harlune.conf"));
        return o;
    }
};
