// Starts the main window, feeds it a few received lines and saves a picture of it. With
// --grown the window is 1000 x 700 pixels, hears more stations and has its divider moved down
// so that at least eight station rows show. With --map, a picture of the map window instead,
// offline (no network), with the lines of a recording and more stations spread over the
// region around them. With --alerts, the Alerts window after a few alerts. With --replay, the
// whole screen (it must be an X display: the picture of a video is only on the screen) while
// a recording plays back with its video at twice the speed after a seek, with the map window
// open beside the main window. Used by
// scripts/screenshot; not installed. With --smoke, the check of a Windows package: the main
// window waits (at most 30 s) until it has connected to the map program, switches its AGWPE
// link on, waits (at most 30 s) for a station from the engine and saves its picture; it prints
// what it saw and fails when the map program did not connect or no station came.
//
//   vistrel-screenshot [--grown|--alerts|--smoke] PATH.png
//   vistrel-screenshot --map PATH.png RECORDING.vrx
//   vistrel-screenshot --replay PATH.png RECORDING.vrx VIDEO

#include "app/dialogs/frmSplash.h"
#include "app/main/BackgroundJob.h"
#include "app/main/GridSplitter.h"
#include "app/main/TransportControls.h"
#include "app/main/frmMain.h"
#include "app/map/MapCanvas.h"
#include "app/map/frmMap.h"
#include "app/stations/StationsOverTime.h"
#include "app/stations/frmAlerts.h"
#include "platform/MediaPlayer.h"
#include "platform/StationGridView.h"
#include "platform/StationTableModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <random>
#include <string>

namespace {

const char* const startLines[] = {
    "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234",
    "DL1ABC-9>APZ123,WIDE1-1,qAR,DB0XYZ:=5231.50N/01323.40E>270/012/A=000120 Berlin mobile",
    "W1AW>APRS,TCPIP*:@141342z4142.76N/07243.64W_220/005g010t072r000p000P000h50b10150",
    "G4ABC>APRS,WIDE2-2:;LEADER   *092345z5130.00N/00007.50W>088/036",
    "N0CALL>APRS,WIDE2-1:!4903.60N/07201.70W>095/040/A=001250",
};

const char* const moreLines[] = {
    "OH2XYZ-7>APRS,WIDE2-1:!6010.20N/02456.80E[180/004/A=000060 walking",
    "VK2ABC-9>APRS,WIDE2-1:!3352.10S/15112.40E>045/055/A=000150",
    "JA1XYZ>APRS,WIDE2-1:!3541.00N/13945.50E-Tokyo home",
    "F5ABC-5>APRS,WIDE2-1:!4851.30N/00221.10E$",
    "PY2ABC-9>APRS,WIDE2-1:!2332.80S/04638.10W>310/020/A=002500",
    "ZS6ABC>APRS,WIDE2-1:!2604.50S/02802.40E#digi",
    "K6ABC-12>APRS,WIDE2-1:!3746.50N/12225.10W>120/010/A=000030",
};

// Degrees and minutes as APRS writes them: 4903.50N, 07201.75W.
std::string aprsCoordinate(double degrees, bool latitude)
{
    const char hemisphere = latitude ? (degrees >= 0 ? 'N' : 'S') : (degrees >= 0 ? 'E' : 'W');
    const double magnitude = std::abs(degrees);
    const int whole = int(magnitude);
    const double minutes = (magnitude - whole) * 60;
    char text[16];
    std::snprintf(text, sizeof text, latitude ? "%02d%05.2f%c" : "%03d%05.2f%c", whole, minutes,
                  hemisphere);
    return text;
}

// Stations of many kinds around the recording's region (Quebec, 49 N 72 W).
std::vector<std::string> regionStations()
{
    struct Kind {
        const char* prefix;
        char table;
        char code;
    };
    const Kind kinds[] = {{"VE2", '/', '-'},  {"VA2", '/', '>'}, {"VE2", '/', '_'},
                          {"VE2", 'S', '#'},  {"VA2", '/', 'k'}, {"VE2", '/', '['},
                          {"VE2", '\\', '&'}, {"VA2", '/', 'u'}, {"VE2", '/', 'Y'},
                          {"VA2", '/', 'O'},  {"VE2", '/', 'r'}, {"VE2", '/', 'a'}};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> latitude(47.2, 50.6);
    std::uniform_real_distribution<double> longitude(-75.5, -68.5);
    std::vector<std::string> lines;
    for (int i = 0; i < 140; ++i) {
        const Kind& kind = kinds[std::size_t(i) % std::size(kinds)];
        const std::string call = kind.prefix + std::string(1, char('A' + i % 26)) +
                                 std::string(1, char('A' + (i / 26) % 26)) + "X";
        lines.push_back(call + ">APRS,WIDE2-1:!" + aprsCoordinate(latitude(random), true) +
                        kind.table + aprsCoordinate(longitude(random), false) + kind.code);
    }
    return lines;
}

std::vector<std::string> recordedLines(const char* path)
{
    std::vector<std::string> lines;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        const QByteArray record = file.readLine();
        const qsizetype comma = record.indexOf(',');
        if (comma > 0)
            lines.push_back(record.mid(comma + 1).trimmed().toStdString());
    }
    return lines;
}

int saveWhenPainted(QWidget& widget, const char* path)
{
    int status = 1;
    // Grab once the window has been laid out and painted.
    QTimer::singleShot(1000, &widget, [&] {
        status = widget.grab().save(QString::fromLocal8Bit(path), "PNG") ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "vistrel-screenshot: cannot write %s\n", path);
        QApplication::quit();
    });
    QApplication::exec();
    return status;
}

int mainWindowPicture(const char* path, bool grown)
{
    frmMainOptions options;
    // Nothing kept from an earlier run, nothing left for the next one: the window as at a
    // first start.
    QTemporaryDir folder;
    options.settingsFile = folder.filePath(QStringLiteral("Harlune.conf"));
    options.stationsFile = QString();
    frmMain window(options);
    window.show();
    for (const char* line : startLines)
        window.Processline(line, "AGWPE");
    if (grown) {
        for (const char* line : moreLines)
            window.Processline(line, "AGWPE");
        window.resize(1000, 700);
        // Move the divider once the window has its new size.
        QTimer::singleShot(500, &window, [&] {
            window.gridSplitter->setGridPaneHeight(window.vaSpread1->y() +
                                                   window.vaSpread1->heightForAllRows());
        });
    }
    return saveWhenPainted(window, path);
}

int smokePicture(const char* path)
{
    QTemporaryDir folder;
    frmMainOptions options;
    options.settingsFile = folder.filePath(QStringLiteral("Harlune.conf"));
    options.stationsFile = QString();
    frmMain window(options);
    window.show();
    int status = 1;
    int waited = 0;
    // The window checks for the map program as it opens; the first start of the 32-bit helper
    // under wine takes seconds. Then the AGWPE link, so that its station goes to the map
    // program as a waypoint.
    QTimer mapPoll;
    QTimer stationPoll;
    QTimer statusPoll;
    QObject::connect(&mapPoll, &QTimer::timeout, &window, [&] {
        waited += 200;
        const QString caption = window.menuItem(QStringLiteral("mnuOzi"))->text();
        const bool connected = caption == QLatin1String("Disconnect OziExplorer");
        if (!connected && waited < 30000)
            return;
        mapPoll.stop();
        std::printf("smoke: map program menu reads \"%s\"\n", caption.toUtf8().constData());
        std::fflush(stdout);
        if (!connected) {
            std::fprintf(stderr, "smoke: the map program did not connect within 30 s\n");
            QApplication::quit();
            return;
        }
        window.menuItem(QStringLiteral("mnuServerAGWPE"))->trigger();
        waited = 0;
        stationPoll.start(200);
    });
    QObject::connect(&stationPoll, &QTimer::timeout, &window, [&] {
        waited += 200;
        if (window.stationModel().rowCount() == 0 && waited < 30000)
            return;
        stationPoll.stop();
        if (window.stationModel().rowCount() == 0) {
            std::fprintf(stderr, "smoke: no station from the AGWPE engine within 30 s\n");
            QApplication::quit();
            return;
        }
        std::printf("smoke: station %s in the grid\n",
                    window.stationModel()
                        .data(window.stationModel().index(0, StationColumn::Name - 1))
                        .toString()
                        .toUtf8()
                        .constData());
        std::fflush(stdout);
        waited = 0;
        statusPoll.start(200);
    });
    // The status window of the map check closes itself seven seconds after its OK button
    // shows; then two seconds on screen for a picture of the whole screen.
    QObject::connect(&statusPoll, &QTimer::timeout, &window, [&] {
        waited += 200;
        const auto* statusWindow = window.findChild<frmSplash*>();
        if (statusWindow != nullptr && statusWindow->isVisible() && waited < 15000)
            return;
        statusPoll.stop();
        std::printf("smoke: on screen\n");
        std::fflush(stdout);
        QTimer::singleShot(2000, &window, [&] {
            status = window.grab().save(QString::fromLocal8Bit(path), "PNG") ? 0 : 1;
            QApplication::quit();
        });
    });
    mapPoll.start(200);
    QApplication::exec();
    return status;
}

int mapWindowPicture(const char* path, const char* recording)
{
    // A settings store of this run only: no stored view, online tiles off, a home point in
    // Quebec City so the list shows distances and bearings.
    QTemporaryDir folder;
    frmMainOptions options;
    options.settingsFile = folder.filePath(QStringLiteral("Harlune.conf"));
    options.map.tileCacheFolder = folder.filePath(QStringLiteral("tiles"));
    options.stationsFile = folder.filePath(QStringLiteral("stations.txt"));
    {
        QSettings settings(options.settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("map/online"), QStringLiteral("0"));
        settings.setValue(QStringLiteral("map/width"), QStringLiteral("1260"));
        settings.setValue(QStringLiteral("map/height"), QStringLiteral("720"));
        settings.setValue(QStringLiteral("map/homeLatitude"), QStringLiteral("46.81"));
        settings.setValue(QStringLiteral("map/homeLongitude"), QStringLiteral("-71.21"));
    }
    frmMain window(options);
    window.show();
    for (const std::string& line : regionStations())
        window.Processline(line, "AGWPE");
    for (const std::string& line : recordedLines(recording))
        window.Processline(line, "");
    window.menuItem(QStringLiteral("mnuViewMap"))->trigger();
    frmMap* map = window.findChild<frmMap*>(QStringLiteral("frmMap"));
    if (!map)
        return 1;
    map->canvas->fitAllStations();
    return saveWhenPainted(*map, path);
}

// The Alerts window after a few stations were heard: a watched callsign, a new station, one
// heard direct, one within the radius of the home point.
int alertsWindowPicture(const char* path)
{
    QTemporaryDir folder;
    frmMainOptions options;
    options.settingsFile = folder.filePath(QStringLiteral("Harlune.conf"));
    options.stationsFile = QString();
    {
        QSettings settings(options.settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("stations/watch"), QStringLiteral("DL1ABC-*"));
        settings.setValue(QStringLiteral("stations/alertNew"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("stations/alertDirect"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("stations/alertRadius"), QStringLiteral("25"));
        // The home point the map window's "Set home here" stores.
        settings.setValue(QStringLiteral("map/homeLatitude"), QStringLiteral("49.1"));
        settings.setValue(QStringLiteral("map/homeLongitude"), QStringLiteral("-72.1"));
    }
    frmMain window(options);
    window.stations().alerts().setSoundEnabled(false);
    window.show();
    for (const char* line : startLines)
        window.Processline(line, "AGWPE");
    window.Processline("VE2XYZ-7>APRS,WIDE1*,WIDE2-1:!4907.20N/07208.40W>", "AGWPE");
    window.menuItem(QStringLiteral("mnuViewAlerts"))->trigger();
    frmAlerts* alerts = window.stations().alertsWindow();
    if (!alerts)
        return 1;
    alerts->resize(680, 170);
    return saveWhenPainted(*alerts, path);
}

int replayPicture(const char* path, const char* recording, const char* video)
{
    QTemporaryDir folder;
    frmMainOptions options;
    options.settingsFile = folder.filePath(QStringLiteral("Harlune.conf"));
    options.stationsFile = QString();
    options.map.tileCacheFolder = folder.filePath(QStringLiteral("tiles"));
    {
        QSettings settings(options.settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("map/online"), QStringLiteral("0"));
        // The map alone beside the main window: the stations are in the grid already.
        settings.setValue(QStringLiteral("map/list"), QStringLiteral("0"));
    }
    frmMain window(options);
    // The file dialogs answered as the user would: the recording, then its video.
    window.askFile = [&](const FileDialogRequest& request, FileDialogMode,
                         const frmMain::FileChosen& chosen) {
        chosen(request.title == window.recording().loadDialog().title ? recording : video);
    };
    window.setGeometry(10, 40, 620, 720);
    window.show();
    window.gridSplitter->setGridPaneHeight(250);
    window.menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    window.menuItem(QStringLiteral("mnuViewMap"))->trigger();
    frmMap* map = window.findChild<frmMap*>(QStringLiteral("frmMap"));
    auto* transport = window.MediaPlayer1->findChild<TransportControls*>();
    if (!map || !transport)
        return 1;
    map->setGeometry(650, 40, 620, 720);
    int status = 1;
    // The recording loads on a worker: Play once it is in, as a user would.
    QTimer loaded;
    loaded.setInterval(50);
    QObject::connect(&loaded, &QTimer::timeout, &window, [&] {
        if (window.loadJob().busy())
            return;
        loaded.stop();
        window.Command5->click();
        QTimer::singleShot(1500, &window, [&] {
            // The start-up status window would cover the grid.
            window.statusWindow()->close();
            transport->speed->setCurrentIndex(2);
            transport->seek->setSliderPosition(17000);
        });
        QTimer::singleShot(4500, &window, [&] { map->canvas->fitAllStations(); });
        QTimer::singleShot(5500, &window, [&] {
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            status = screen.save(QString::fromLocal8Bit(path), "PNG") ? 0 : 1;
            if (status != 0)
                std::fprintf(stderr, "vistrel-screenshot: cannot write %s\n", path);
            QApplication::quit();
        });
    });
    loaded.start();
    QApplication::exec();
    return status;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vistrel.svg")));
    if (argc == 2)
        return mainWindowPicture(argv[1], false);
    if (argc == 3 && std::string(argv[1]) == "--grown")
        return mainWindowPicture(argv[2], true);
    if (argc == 3 && std::string(argv[1]) == "--alerts")
        return alertsWindowPicture(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--smoke")
        return smokePicture(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--map")
        return mapWindowPicture(argv[2], argv[3]);
    if (argc == 5 && std::string(argv[1]) == "--replay")
        return replayPicture(argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "usage: vistrel-screenshot [--grown|--alerts|--smoke] PATH.png\n"
                         "       vistrel-screenshot --map PATH.png RECORDING.vrx\n"
                         "       vistrel-screenshot --replay PATH.png RECORDING.vrx VIDEO\n");
    return 2;
}
