#pragma once

#include "app/dialogs/frmSplash.h"
#include "app/main/MapProgramLink.h"
#include "app/main/ProductProfile.h"
#include "app/main/Prompts.h"
#include "app/main/RadioLinks.h"
#include "app/map/frmMap.h"
#include "links/NetworkSettings.h"
#include "links/SerialSettings.h"
#include "pipeline/PacketPipeline.h"
#include "pipeline/StationOutputs.h"
#include "platform/QtLocaleTexts.h"
#include "platform/QtSettingsStore.h"
#include "recording/RecordingControl.h"

#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GridSplitter;
class StatusSummary;
struct StatusCounts;
class Clock;
class MediaPlayer;
class ControlLayout;
class QAction;
class QLabel;
class QMenu;
class QMessageBox;
class ImportCommands;
class BackgroundJob;
class RecordingCommands;
class QPushButton;
class QTimer;
class RadioLink;
class StationGridView;
class StationTableModel;
class StationsOverTime;
class frmAbout;
class frmStats;
struct TwipsRect;

// What a test (or another front end) may fix instead of reading it from the system.
struct frmMainOptions {
    QLocale locale = QLocale();
    const Clock* clock = nullptr;              // the system clock when null
    std::optional<std::int32_t> timeZoneBias;  // the system's standard-time bias when empty
    std::optional<QRect> screenGeometry;       // the window's screen when empty
    std::optional<double> logicalDotsPerInch;  // the window's screen when empty
    SplashIntervals splashIntervals;
    int statsRefreshMs = 1000;
    int statusRefreshMs = 1000;
    int playbackTickMs = RecordingControl::timerIntervalMs;
    // The AGWPE engine: 127.0.0.1:8000 in the program, a stand-in of their own in tests.
    QString agwpeHost = QStringLiteral("127.0.0.1");
    quint16 agwpePort = 8000;
    // The settings store's INI file; the user's store when empty.
    QString settingsFile;
    // The map program's API library by path; by name, beside the executable first, when empty.
    std::optional<std::string> oziLibrary;
    // Where the map window finds its offline map, symbols and tile cache.
    MapWindowOptions map;
    // The stations file: stations.txt in the user's data folder when unset; none (nothing is
    // kept across restarts) when empty.
    std::optional<QString> stationsFile;
};

// The main window and composition root: makes the packet pipeline, the radio links, the
// map output, the recording control and the windows, wires them, and routes menu, button
// and grid events to handlers that call into them.
class frmMain final : public QMainWindow, private StationSubscriber {
    Q_OBJECT
public:
    explicit frmMain(const frmMainOptions& options = {});
    ~frmMain() override;

    // Station rows the grid shows when the window opens without a stored place.
    static constexpr int firstStartRows = 8;

    // The single entry of received lines: each passes the line taps (the recording's capture
    // first), then the pipeline.
    bool Processline(const std::string& inputline, const std::string& datasource,
                     double TimeDate = 0, std::int16_t TimeOffset = 0);
    // A tap sees every received line, whole and as it came, before the pipeline does.
    using LineTap = std::function<void(std::string_view line)>;
    void addLineTap(LineTap tap) { lineTaps_.push_back(std::move(tap)); }

    // The decoder, packet intake, the station table and the map model.
    PacketPipeline& pipeline() { return pipeline_; }
    StationTableModel& stationModel() { return *stationModel_; }
    SerialSettings& serialSettings() { return serialSettings_; }
    NetworkSettings& networkSettings() { return networkSettings_; }
    // The link a menu item of the Options menu switches (mnuServerAGWPE, mnuAprsIs, ...).
    RadioLink* radioLink(const QString& menuItemName) const { return links_->find(menuItemName); }
    RecordingControl& recording() { return recording_; }
    // File > Load's worker: its progress, its Cancel.
    BackgroundJob& loadJob();
    // The stations file, expiry, the ignore list and the alerts.
    StationsOverTime& stations() { return *stations_; }
    const ConnectionCheck& oziLink() const { return mapOutput_->check(); }
    const GridActions& gridActions() const { return mapOutput_->grid(); }
    bool OziExplorerRunning() const { return mapOutput_->check().OziExplorerRunning(); }
    std::int32_t timeZoneBias() const { return timeZoneBias_; }
    double logicalDotsPerInch() const { return dotsPerInch_; }
    int toPixels(int twips) const;
    int toTwips(int pixels) const;

    // The status window, loaded when first touched; destroyed when it closes.
    frmSplash* statusWindow();
    // Null unless open.
    frmStats* statsWindow() const;
    frmAbout* aboutWindow() const;

    ProductProfile productProfile() const { return productProfile_; }
    // A named menu item or separator (mnuFileLoad, mnujunk5, frmHelpStats, ...).
    QAction* menuItem(const QString& name) const;

    // Shows a file dialog without waiting for it and calls `chosen` with the name the user
    // chose; a cancel calls nothing. Tests replace it to answer on the user's behalf.
    using FileChosen = std::function<void(const std::string& fileName)>;
    std::function<void(const FileDialogRequest&, FileDialogMode, FileChosen chosen)> askFile;

    // The divider between the grid and the controls below it.
    GridSplitter* const gridSplitter;
    StationGridView* const vaSpread1;
    QLabel* const Label1;
    QPushButton* const Command1;
    QPushButton* const Command4;
    QPushButton* const Command5;
    MediaPlayer* const MediaPlayer1;
    QTimer* const Timer1;

public slots:
    void mnuFileLoad_Click();
    void mnuFileSave_Click();
    void mnuServerAGWPE_Click();
    void mnuNetworkSettings_Click();
    void mnuTncCom_Click();
    void mnuTncConnect_Click();
    void mnuTestClear_Click();
    void mnuOzi_Click();
    void mnuProductBasic_Click();
    void mnuProductPro_Click();
    void mnuProductEncoder_Click();
    void mnuProductPlayer_Click();
    void frmModeLive_Click();
    void frmModePlayback_Click();
    void frmModeRecording_Click();
    void addLoadProgress();
    void mnuViewMap_Click();
    void frmHelpStats_Click();
    void mnuHelpAbout_Click();
    void Command1_Click();
    void Command4_Click();
    void Command5_Click();
    void Timer1_Timer();
    void vaSpread1_ButtonClicked(int col, int row);
    void vaSpread1_DblClick(int col, int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    QAction* addItem(QMenu* menu, const char* caption, const char* name,
                     std::function<void()> handler, bool checkable = false);
    QAction* addItem(QMenu* menu, const char* caption, const char* name, void (frmMain::*handler)(),
                     bool checkable = false);
    void addRadioLinkItems(QMenu* menu, RadioLinks::Group group);
    QAction* addSeparator(QMenu* menu, const char* name);
    StatusCounts statusCounts() const;
    void startUp();
    // Settings read at start that could not be used, told once in the status bar.
    void tellUnusableSettings();
    void applyProductProfile(ProductProfile profile);
    void wireRadioLinks();
    // Switches the link of that menu item off when it is on, else on (a refusal in a message box).
    void switchRadioLink(const char* menuItemName);
    void wireMapLink();
    void wireRecording();
    // Each batch of the pipeline: the activity indicator shows the caption the lines left, and
    // the map window lets go of a followed station that left.
    void stationsChanged(const StationChanges& changes) override;
    void wireMapWindow();
    void showRecordingState();
    // A message box with one OK button that does not hold up the event loop.
    // `closed` runs when the user closed it.
    void showMessage(const QString& text, bool warning = true, std::function<void()> closed = {});

    frmMainOptions options_;
    std::unique_ptr<Clock> systemClock_;
    const Clock& clock_;
    QtLocaleTexts localeTexts_;
    // Read once, before the pipeline that takes it is made.
    std::int32_t timeZoneBias_;
    PacketPipeline pipeline_;
    std::vector<LineTap> lineTaps_;
    // The outputs the stations go to (the map program's waypoints), subscribed to the pipeline.
    StationOutputs outputs_{pipeline_.table()};
    // Declared after the pipeline whose table it observes, so it goes first.
    std::unique_ptr<StationTableModel> stationModel_;
    RecordingControl recording_;

    std::unique_ptr<QtSettingsStore> settingsStore_;
    SerialSettings serialSettings_;
    NetworkSettings networkSettings_;
    RadioLinks* const links_;
    MapProgramLink* const mapOutput_;
    StationsOverTime* const stations_;
    RecordingCommands* const recordingCommands_;
    ImportCommands* imports_ = nullptr;

    double dotsPerInch_ = 96;
    ProductProfile productProfile_ = ProductProfile::Basic;
    std::map<QString, QAction*> menuItems_;
    QPointer<frmSplash> splash_;
    QPointer<frmStats> stats_;
    QPointer<frmAbout> about_;
    QPointer<frmMap> map_;
    // Set while a click on the map selects its station's grid row.
    bool selectingFromMap_ = false;
    bool closeConfirmed_ = false;
    StatusSummary* statusSummary_ = nullptr;
    ControlLayout* controlLayout_ = nullptr;
};
