/*
 * Builds the main window and joins the station pipeline, the radio links, the map program link,
 * the recording and the auxiliary windows through signals and callbacks. A line from a radio link
 * enters at Processline(), passes the line taps, the recording's among them, and then goes to the
 * pipeline, whose subscribers update the grid, the outputs and this window. The recording control
 * owns the mode and the timer state; menu marks, title and Timer1 are copied from it. Construction
 * order matters: the menus must exist before the wiring looks items up by name, and the order of
 * subscription decides who hears a batch first. Closing may take two passes, because unsaved
 * entries are asked about without blocking.
 */
#include "app/main/frmMain.h"

#include "app/dialogs/frmAbout.h"
#include "app/dialogs/frmStats.h"
#include "app/main/BackgroundJob.h"
#include "app/main/CommView.h"
#include "app/main/ControlLayout.h"
#include "app/main/ElidingStatusBar.h"
#include "app/main/ExportCommands.h"
#include "app/main/GridSplitter.h"
#include "app/main/ImportCommands.h"
#include "app/main/MainWindowPlacement.h"
#include "app/main/NetworkSettingsView.h"
#include "app/main/RecordingCommands.h"
#include "app/main/ReplayFollower.h"
#include "app/main/StatusSummary.h"
#include "app/main/TransportControls.h"
#include "app/stations/StationsOverTime.h"
#include "app/stations/TerminationSignals.h"
#include "base/Clock.h"
#include "layout/WindowGeometry.h"
#include "platform/AgwpeSocket.h"
#include "platform/MediaPlayer.h"
#include "platform/RadioLink.h"
#include "platform/StationGridView.h"
#include "platform/StationTableModel.h"
#include "platform/TimeZoneBias.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

// The map link's progress as the status window shows it; silent unless switched on with
// QT_LOGGING_RULES="vistrel.map.info=true" (the install test reads it there).
Q_LOGGING_CATEGORY(mapLinkLog, "vistrel.map", QtWarningMsg)

namespace {

// An empty path selects the store's default constructor; any other text is handed on as the file
// to use.
std::unique_ptr<QtSettingsStore> makeSettingsStore(const QString& iniFile)
{
    return iniFile.isEmpty() ? std::make_unique<QtSettingsStore>()
                             : std::make_unique<QtSettingsStore>(iniFile);
}

// Only an absent path selects the default constructor; a path that is present but empty would
// still be passed on.
std::unique_ptr<OziApi> makeOziApi(const std::optional<std::string>& libraryPath)
{
    return libraryPath ? std::make_unique<OziApi>(*libraryPath) : std::make_unique<OziApi>();
}

}  // namespace

// Several initialisers use members initialised before them: pipeline_ takes clock_, localeTexts_
// and timeZoneBias_, and the model, the recording and the links build on those in turn. C++
// follows the order of declaration in the class, not the order of this list, so moving a
// declaration there can hand out a reference to something not yet built.
frmMain::frmMain(const frmMainOptions& options)
    : gridSplitter(new GridSplitter),
      vaSpread1(new StationGridView),
      Label1(new QLabel(QStringLiteral("-"))),
      Command1(new QPushButton(QStringLiteral("Live"))),
      Command4(new QPushButton(QStringLiteral("Record"))),
      Command5(new QPushButton(QStringLiteral("Play"))),
      MediaPlayer1(new MediaPlayer),
      Timer1(new QTimer(this)),
      options_(options),
      systemClock_(options.clock ? nullptr : std::make_unique<SystemClock>()),
      clock_(options.clock ? *options.clock : *systemClock_),
      localeTexts_(options.locale),
      timeZoneBias_(options.timeZoneBias ? *options.timeZoneBias : systemTimeZoneBias()),
      pipeline_(clock_, localeTexts_, timeZoneBias_),
      // The grid hears every batch first, so that whoever reads it in a batch finds it shown.
      stationModel_([this, &options] {
          // Subscribing inside the initialiser puts the model ahead of outputs_ and the window,
          // which subscribe in the constructor body.
          auto model = std::make_unique<StationTableModel>(pipeline_.table(), options.locale);
          pipeline_.subscribe(model.get());
          return model;
      }()),
      recording_(*MediaPlayer1, pipeline_),
      settingsStore_(makeSettingsStore(options.settingsFile)),
      serialSettings_(*settingsStore_),
      networkSettings_(*settingsStore_),
      links_(new RadioLinks(serialSettings_, networkSettings_, options.agwpeHost, options.agwpePort,
                            this)),
      mapOutput_(new MapProgramLink(pipeline_.table(), makeOziApi(options.oziLibrary), this)),
      stations_(new StationsOverTime(
          pipeline_, *settingsStore_, clock_, localeTexts_, timeZoneBias_,
          options.stationsFile.value_or(StationsOverTime::defaultFilePath()), this)),
      recordingCommands_(new RecordingCommands(
          recording_, *links_, this,
          [this](const FileDialogRequest& request, FileDialogMode mode, FileChosen chosen) {
              // Goes through the member askFile at the time of the call instead of copying it: the
              // member gets its value only later, in the constructor body, and a replacement
              // assigned afterwards is used too.
              askFile(request, mode, std::move(chosen));
          },
          [this](const QString& text, bool warning, std::function<void()> closed) {
              showMessage(text, warning, std::move(closed));
          }))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vistrel"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vistrel.svg")));

    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // An explicit option wins over the screen's vertical value; with neither an option nor a
    // screen, 96 dots per inch are assumed.
    dotsPerInch_ = options_.logicalDotsPerInch ? *options_.logicalDotsPerInch
                                               : (screen ? screen->logicalDotsPerInchY() : 96.0);

    // Until this assignment resizeEvent() finds no layout and leaves the player's size alone.
    controlLayout_ = new ControlLayout(
        *this, {gridSplitter, vaSpread1, Label1, Command1, Command4, Command5, MediaPlayer1},
        dotsPerInch_);
    controlLayout_->placeControls();
    auto* transport = new TransportControls(MediaPlayer1->player(), MediaPlayer1->audioOutput());
    MediaPlayer1->addControls(transport);
    // No pointer is kept: the window owns the follower as its QObject parent. It needs the
    // transport controls, so it is made after them.
    new ReplayFollower(recording_, MediaPlayer1->player(), transport, this);

    vaSpread1->setStationModel(stationModel_.get());
    stationModel_->nameToolTip = [this](int row) {
        const std::uint64_t kept =
            pipeline_.keptOffRow(pipeline_.table().cell(row, StationColumn::Name));
        // A count of zero gives an empty text instead of a sentence that reports 0.
        return kept == 0 ? QString()
                         : tr("Objects and items of other senders under this name kept off "
                              "this station's row: %1")
                               .arg(kept);
    };
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Sets the interval without starting the timer; showRecordingState() starts and stops it as
    // the recording control asks.
    Timer1->setInterval(options_.playbackTickMs);
    // Made now, so that the first link message does not change the window's layout.
    setStatusBar(new ElidingStatusBar(this));
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    // Needs the status bar set just above, since the progress bar and its button become children
    // of it.
    addLoadProgress();
    askFile = [this](const FileDialogRequest& request, FileDialogMode mode, FileChosen chosen) {
        showFileDialog(this, request, mode, std::move(chosen));
    };

    // Must come before the wire functions below: they look up menu items by name and use the
    // result without testing it for null.
    createMenus();

    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(Command4, &QPushButton::clicked, this, &frmMain::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmMain::Command5_Click);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(vaSpread1, &StationGridView::buttonClicked, this, &frmMain::vaSpread1_ButtonClicked);
    connect(vaSpread1, &StationGridView::dblClick, this, &frmMain::vaSpread1_DblClick);

    // The outputs hear a batch before the window and the stations over time do.
    outputs_.add(mapOutput_);
    // The pipeline knows outputs_ as one subscriber, so an output added to it needs no
    // subscription of its own and the destructor has one to take back.
    pipeline_.subscribe(&outputs_);
    pipeline_.subscribe(this);
    wireRadioLinks();
    wireMapLink();
    wireRecording();
    wireMapWindow();
    stations_->showOnMap = [this](const std::string& name) {
        // Makes the map window when there is none yet, so map_ can be used on the next line
        // without a test.
        mnuViewMap_Click();
        map_->showStation(name);
    };
    // This hook and the next read the state when they are called, so neither holds a copy that
    // could go stale.
    stations_->replaying = [this] { return recording_.mode() == RecordingMode::Playback; };
    stations_->keeper().holdRestore = [this] { return mapOutput_->check().inProgress(); };
    stations_->addRowMenu(vaSpread1);
    connect(stations_, &StationsOverTime::statusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    // A logout or Ctrl+C closes the window as the user would, without the unsaved question.
    connect(new TerminationSignals(this), &TerminationSignals::terminationRequested, this, [this] {
        // Must be set before close(), because closeEvent() reads the flag during that call.
        closeConfirmed_ = true;
        close();
    });
    // Started after its hooks are set and after the grid, the outputs and the window have
    // subscribed, so that what it does at the start meets a window already wired.
    stations_->start();

    // The design size is in twips and becomes pixels at the resolution found above; the divider is
    // placed afterwards, within the window's new size.
    resize(toPixels(MainWindowLayout::window.width), toPixels(MainWindowLayout::window.height));
    controlLayout_->placeDivider();
    statusSummary_ = new StatusSummary(
        statusBar(), options_.locale, [this] { return statusCounts(); }, options_.statusRefreshMs);
    startUp();
}

// The window's own members are destroyed before the QObject base deletes the children, so whatever
// could still call into those members is unsubscribed, deleted or disconnected here first.
frmMain::~frmMain()
{
    // The subscribers among the QObject children outlive the pipeline.
    pipeline_.unsubscribe(stations_);
    pipeline_.unsubscribe(this);
    pipeline_.unsubscribe(&outputs_);
    pipeline_.unsubscribe(stationModel_.get());
    // The auxiliary windows read the core objects, which go before the QObject children.
    delete splash_;
    // These windows are made on first use and may still be null, which delete accepts. map_ needs
    // a test because its station list feed is reached through it, and the feed has to leave the
    // pipeline before the map goes.
    delete stats_;
    delete about_;
    if (map_)
        pipeline_.unsubscribe(&map_->stationListFeed());
    delete map_;
    // The player still signals while Qt deletes it, after the core objects its handlers
    // call are gone.
    MediaPlayer1->disconnect(this);
}

void frmMain::wireRadioLinks()
{
    connect(links_, &RadioLinks::lineReceived, this,
            [this](const std::string& line, const std::string& dataSource) {
                // Goes through Processline() and not straight to the pipeline, so that the line
                // taps, and with them the recording, get lines from the links. The pipeline's
                // answer is not used here.
                Processline(line, dataSource, 0, 0);
            });
    connect(links_, &RadioLinks::statusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    // The mark follows the link's own signal as well as the menu click, so a switch made elsewhere
    // shows in the menu too.
    for (const RadioLinks::Row& row : links_->rows())
        connect(row.link, &RadioLink::switchedOnChanged, menuItem(QLatin1String(row.menuItem)),
                &QAction::setChecked);
}

// Toggles the link behind a menu item. The name must be the menuItem text of one of the rows in
// RadioLinks, since the link found for it is used without a null test.
void frmMain::switchRadioLink(const char* menuItemName)
{
    RadioLink* link = radioLink(QLatin1String(menuItemName));
    // switchOn() answers with an error text, empty when there is nothing to tell; the text goes to
    // the user in a message box.
    if (link->isSwitchedOn())
        link->switchOff();
    else if (const QString error = link->switchOn(); !error.isEmpty())
        showMessage(error);
    // Reads the state back from the link instead of assuming that the switch worked, so after an
    // error the mark shows what the link itself reports.
    menuItem(QLatin1String(menuItemName))->setChecked(link->isSwitchedOn());
}

void frmMain::wireMapLink()
{
    mapOutput_->commentOf = [this](const std::string& name) {
        // A negative index means that the name has no map station; the comment is then empty.
        const int station = pipeline_.mapStations().find(name);
        return station < 0 ? std::string() : pipeline_.mapStations().station(station).comment;
    };
    ConnectionCheck& check = mapOutput_->check();
    // statusWindow() makes the window on demand, so the check may report a text whether or not the
    // window was opened before.
    check.setStatus = [this](const std::string& text) {
        statusWindow()->Status->setText(QString::fromStdString(text));
        qCInfo(mapLinkLog).noquote() << "status window:" << QString::fromStdString(text);
    };
    check.hideOkButton = [this] { statusWindow()->Command1->hide(); };
    check.OK_Button = [this] { statusWindow()->OK_Button(); };
    check.captionChanged = [this] {
        menuItem(QStringLiteral("mnuOzi"))->setText(QString::fromStdString(oziLink().caption()));
    };
    // Sets the first caption by hand, as the callback above runs only when the check reports a
    // change.
    menuItem(QStringLiteral("mnuOzi"))->setText(QString::fromStdString(oziLink().caption()));
    connect(mapOutput_, &MapProgramLink::statusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
}

void frmMain::wireRecording()
{
    // The tap runs before the pipeline decodes the line, so a line that the pipeline then turns
    // down has still been offered to the recording.
    addLineTap([this](std::string_view line) { recording_.captureLine(line); });
    // The keeper is told the present state on each call, not just on a change of mode: going from
    // Live to Recording also leads to replayEnded(), with no replay before it.
    recording_.onChanged = [this] {
        // A replay fills the table; the live stations are kept aside until it ends.
        if (recording_.mode() == RecordingMode::Playback)
            stations_->keeper().replayStarted();
        else
            stations_->keeper().replayEnded();
        showRecordingState();
    };
    recording_.onRecordingEnded = [this] {
        // A string_view need not end in a zero byte, so the length is passed along with the
        // pointer.
        const std::string_view text = RecordingControl::recordingEndedText;
        statusBar()->showMessage(QString::fromUtf8(text.data(), qsizetype(text.size())));
    };
    // Asked for at the time of use, so a sort order the user has changed since then is the one
    // that counts.
    recording_.gridSort = [this] {
        return GridSort{gridActions().sortColumn(), gridActions().sortAscending()};
    };
    connect(MediaPlayer1, &MediaPlayer::playStateChanged, this,
            [this](PlayState state) { recording_.playStateChanged(state); });
    connect(MediaPlayer1, &MediaPlayer::playbackFailed, this,
            [this](const QString& message) { showMessage(message); });
    // Draws the initial state once, since onChanged reports later changes.
    showRecordingState();
}

// A twip is 1/1440 inch, so at 96 dots per inch 15 twips make one pixel. The layout does the
// arithmetic with the resolution it was given, which keeps the window and its controls on one
// scale.
int frmMain::toPixels(int twips) const
{
    return controlLayout_->toPixels(twips);
}

int frmMain::toTwips(int pixels) const
{
    return controlLayout_->toTwips(pixels);
}

StatusCounts frmMain::statusCounts() const
{
    // The decoder's count is a signed int. A negative value is held at 0 before the cast, because
    // -1 would turn into 18446744073709551615 as an unsigned 64-bit number and break a counter
    // that is meant to grow.
    return {pipeline_.table().rowCount(),
            std::uint64_t(std::max(0, pipeline_.decoder().packetsReceived())),
            links_->summaries(
                [this](std::string_view source) { return pipeline_.skippedLines(source); })};
}

// Wraps the member function in a lambda and hands it to the overload below, so that both kinds of
// handler are registered and checked the same way.
QAction* frmMain::addItem(QMenu* menu, const char* caption, const char* name,
                          void (frmMain::*handler)(), bool checkable)
{
    return addItem(
        menu, caption, name, [this, handler] { (this->*handler)(); }, checkable);
}

// With a null menu the action goes directly onto the menu bar, as the OziExplorer item does.
QAction* frmMain::addItem(QMenu* menu, const char* caption, const char* name,
                          std::function<void()> handler, bool checkable)
{
    QAction* action = menu ? menu->addAction(QString::fromLatin1(caption))
                           : menuBar()->addAction(QString::fromLatin1(caption));
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    // The key is the object name, so the name has to be set first. A second item with the same
    // name would take the first one's place in the lookup, though both would stay in the menu.
    menuItems_[action->objectName()] = action;
    // Qt flips a checkable action before it emits triggered, so the negation restores the mark
    // from before the click: an unchecked item arrives checked, is unchecked again, and stays so
    // unless the handler changes the state behind it.
    connect(action, &QAction::triggered, this, [action, handler = std::move(handler)] {
        // Check marks show state kept elsewhere: the handler sets them, a click alone does not.
        if (action->isCheckable())
            action->setChecked(!action->isChecked());
        handler();
    });
    return action;
}

QAction* frmMain::addSeparator(QMenu* menu, const char* name)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QLatin1String(name));
    // Separators are registered like items so that applyProductProfile() can hide them by name.
    menuItems_[separator->objectName()] = separator;
    return separator;
}

// Gives null for an unknown name. Many callers use the result at once, so renaming an item means
// changing its name wherever it is looked up.
QAction* frmMain::menuItem(const QString& name) const
{
    const auto found = menuItems_.find(name);
    return found == menuItems_.end() ? nullptr : found->second;
}

void frmMain::createMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    addItem(file, "&Load", "mnuFileLoad", &frmMain::mnuFileLoad_Click);
    addItem(file, "&Save", "mnuFileSave", &frmMain::mnuFileSave_Click);
    imports_ = new ImportCommands(
        recording_, *recordingCommands_,
        [this](const FileDialogRequest& request, FileDialogMode mode, FileChosen chosen) {
            // Forwards to the member at call time, as the constructor's lambda for the recording
            // commands does.
            askFile(request, mode, std::move(chosen));
        },
        [this](const QString& text, bool warning, std::function<void()> closed) {
            showMessage(text, warning, std::move(closed));
        },
        this);
    QAction* importItem = imports_->addMenuItem(file);
    // The helper makes the action itself, so it is entered here to be found by menuItem() like the
    // others.
    menuItems_[importItem->objectName()] = importItem;
    auto* exports = new ExportCommands(
        recording_,
        [this](const FileDialogRequest& request, FileDialogMode mode, FileChosen chosen) {
            askFile(request, mode, std::move(chosen));
        },
        [this](const RecordingFileResult& result) {
            // An empty message shows nothing; otherwise the box is a warning exactly when the
            // result is not ok.
            if (!result.message.empty())
                showMessage(QString::fromStdString(result.message), !result.ok);
        },
        this);
    for (QAction* item : exports->addMenu(file))
        menuItems_[item->objectName()] = item;

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    // The links of one group stand together with their settings item and a separator, which lets a
    // product profile hide the block without leaving two separators side by side.
    addRadioLinkItems(options, RadioLinks::Group::Network);
    addItem(options, "&Network Settings...", "mnuNetworkSettings",
            &frmMain::mnuNetworkSettings_Click);
    addSeparator(options, "mnujunk5");
    addItem(options, "&Set TNC Com Port", "mnuTncCom", &frmMain::mnuTncCom_Click);
    addRadioLinkItems(options, RadioLinks::Group::Serial);
    addSeparator(options, "mnujunk8");
    addItem(options, "Clear &Waypoints", "mnuTestClear", &frmMain::mnuTestClear_Click);
    addItem(options, "I&gnored stations...", "mnuIgnoredStations",
            [this] { stations_->editIgnored(); });
    addItem(options, "Ale&rts...", "mnuAlertOptions", [this] { stations_->editAlerts(); });

    addItem(nullptr, "&Connect to OziExplorer", "mnuOzi", &frmMain::mnuOzi_Click);

    QMenu* product = menuBar()->addMenu(QStringLiteral("&Product"));
    product->setObjectName(QStringLiteral("mnuProduct"));
    // Marked directly, because the constructor does not run applyProductProfile().
    addItem(product, "Vistrel &Basic", "mnuProductBasic", &frmMain::mnuProductBasic_Click, true)
        ->setChecked(true);
    addItem(product, "Vistrel &Pro", "mnuProductPro", &frmMain::mnuProductPro_Click, true);
    addItem(product, "Vistrel Digital &Encoder", "mnuProductEncoder",
            &frmMain::mnuProductEncoder_Click, true);
    addItem(product, "Vistrel &Digital Player", "mnuProductPlayer",
            &frmMain::mnuProductPlayer_Click, true);

    QMenu* mode = menuBar()->addMenu(QStringLiteral("&Mode"));
    mode->setObjectName(QStringLiteral("frmMode"));
    // A provisional mark: wireRecording() later calls showRecordingState(), which sets it from the
    // actual mode.
    addItem(mode, "&Live", "frmModeLive", &frmMain::frmModeLive_Click, true)->setChecked(true);
    addItem(mode, "&Playback", "frmModePlayback", &frmMain::frmModePlayback_Click, true);
    addItem(mode, "&Recording", "frmModeRecording", &frmMain::frmModeRecording_Click, true);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    addItem(view, "&Map", "mnuViewMap", &frmMain::mnuViewMap_Click)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    addItem(view, "&Alerts", "mnuViewAlerts", [this] { stations_->showAlertsWindow(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("frmHelp"));
    addItem(help, "&Stats", "frmHelpStats", &frmMain::frmHelpStats_Click);
    addSeparator(help, "mnujunk43");
    addItem(help, "&About", "mnuHelpAbout", &frmMain::mnuHelpAbout_Click);
}

void frmMain::addRadioLinkItems(QMenu* menu, RadioLinks::Group group)
{
    for (const RadioLinks::Row& row : links_->rows())
        if (row.group == group) {
            // The lambda outlives the loop and keeps this pointer, not the text, so the row's name
            // must stay in memory as long as the action exists.
            const char* name = row.menuItem;
            addItem(
                menu, row.caption, name, [this, name] { switchRadioLink(name); }, true);
        }
}

void frmMain::startUp()
{
    vaSpread1->applyStartupLayout();
    // The check runs in steps on later turns of the event loop; the splash shows its
    // progress over a main window that is usable meanwhile.
    statusWindow()->show();
    // Takes the same path as a click on the menu item, after the status window is up to show what
    // the check reports.
    mnuOzi_Click();
    // The decoder's type table was built when the pipeline was made.

    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The option replaces the real screen; with neither, a screen of 1024 by 768 at the origin is
    // assumed.
    const QRect screenGeometry = options_.screenGeometry
                                     ? *options_.screenGeometry
                                     : (screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    // A new user sees rows arrive; a stored place below replaces this.
    controlLayout_->growGridToShow(firstStartRows, screenGeometry.height());
    // The window is grown before it is moved, so the start position is worked out from its final
    // height.
    controlLayout_->moveToStartPosition(screenGeometry);
    // With the option set the list holds just that rectangle, and the real screens have no say.
    // Otherwise it starts with the full area of the window's screen, followed by the available
    // area of each screen, so the window's own screen appears in both forms.
    QList<QRect> screens{options_.screenGeometry.value_or(screenGeometry)};
    if (!options_.screenGeometry)
        for (const QScreen* other : QGuiApplication::screens())
            screens << other->availableGeometry();
    MainWindowPlacement::restore(*this, *gridSplitter, *settingsStore_, screens);
    // The time-zone bias was read when the table and packet intake were made; it is not
    // read again while the program runs.
    tellUnusableSettings();
}

// The getters are called for their side effect: the store notes the values it cannot use, and
// their results are dropped. A setting that is not read here is not told until something else
// reads it.
void frmMain::tellUnusableSettings()
{
    // The links read their settings when they are switched on: read now, a wrong one is told
    // at start.
    networkSettings_.kissPort();
    networkSettings_.aprsIsPort();
    serialSettings_.getSerialSpeed();
    serialSettings_.getSerialPort();
    serialSettings_.getModemSpeed();
    serialSettings_.getModemPort();
    MapProgramLink::reportUnusableBridgeSettings(*settingsStore_);
    const auto show = [this](const QStringList& texts) {
        statusBar()->showMessage(QStringLiteral("Settings: ") + texts.join(QStringLiteral("; ")));
    };
    QStringList texts;
    for (const std::string& text : settingsStore_->unusable())
        texts << QString::fromStdString(text);
    // Without findings nothing is shown, so a message already in the status bar stays.
    if (!texts.isEmpty())
        show(texts);
    // Installed after the collected texts were shown. Had it been in place during the reads above,
    // each finding would have replaced the one before it in the status bar instead of being joined
    // into one message.
    settingsStore_->onUnusable = [show](const std::string& text) {
        show({QString::fromStdString(text)});
    };
}

bool frmMain::Processline(const std::string& inputline, const std::string& datasource,
                          double TimeDate, std::int16_t TimeOffset)
{
    // The taps run in the order they were added and get the line as it came in; their work is done
    // before the table changes.
    for (const LineTap& tap : lineTaps_)
        tap(inputline);
    return pipeline_.Processline(inputline, datasource, TimeDate, TimeOffset);
}

void frmMain::stationsChanged(const StationChanges& changes)
{
    Label1->setText(QString::fromStdString(pipeline_.intake().activityCaption()));
    // The map's followed stations are refreshed here only when a batch removed some and the map
    // window has been made.
    if (!changes.removed.empty() && map_)
        map_->refreshFollowed();
}

// Makes the window on the first call and returns the same one afterwards, so callers may use the
// result without a test.
frmSplash* frmMain::statusWindow()
{
    if (!splash_)
        splash_ = new frmSplash(this, options_.splashIntervals);
    return splash_;
}

// Null until the user first opens the window; unlike statusWindow(), it does not make one.
frmStats* frmMain::statsWindow() const
{
    return stats_;
}

frmAbout* frmMain::aboutWindow() const
{
    return about_;
}

// Sets one product mark and clears the other three, then shows or hides the option items of the
// two link groups. With agwpeItems false and tncItems true, the network links, their settings item
// and the separator after them vanish while the serial block stays.
void frmMain::applyProductProfile(ProductProfile profile)
{
    productProfile_ = profile;
    menuItem(QStringLiteral("mnuProductBasic"))->setChecked(profile == ProductProfile::Basic);
    menuItem(QStringLiteral("mnuProductPro"))->setChecked(profile == ProductProfile::Pro);
    menuItem(QStringLiteral("mnuProductEncoder"))->setChecked(profile == ProductProfile::Encoder);
    menuItem(QStringLiteral("mnuProductPlayer"))->setChecked(profile == ProductProfile::Player);
    // Hiding an item leaves its link as it is.
    const OptionsMenuVisibility visible = optionsMenuVisibility(profile);
    for (const RadioLinks::Row& row : links_->rows())
        menuItem(QLatin1String(row.menuItem))
            ->setVisible(row.group == RadioLinks::Group::Network ? visible.agwpeItems
                                                                 : visible.tncItems);
    for (const char* name : {"mnuNetworkSettings", "mnujunk5"})
        menuItem(QLatin1String(name))->setVisible(visible.agwpeItems);
    for (const char* name : {"mnuTncCom", "mnujunk8"})
        menuItem(QLatin1String(name))->setVisible(visible.tncItems);
}

void frmMain::mnuProductBasic_Click()
{
    applyProductProfile(ProductProfile::Basic);
}
void frmMain::mnuProductPro_Click()
{
    applyProductProfile(ProductProfile::Pro);
}
void frmMain::mnuProductEncoder_Click()
{
    applyProductProfile(ProductProfile::Encoder);
}
void frmMain::mnuProductPlayer_Click()
{
    applyProductProfile(ProductProfile::Player);
}

void frmMain::wireMapWindow()
{
    // Connected after the constructor gave the grid its model, because a Qt view gets a new
    // selection model along with a new model. Model rows count from 0 and table rows from 1, hence
    // the 1 added for the lookup.
    connect(
        vaSpread1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            // A row that becomes current because the current row's station left was not
            // chosen: the map's selection does not jump to it.
            if (map_ && !selectingFromMap_ && current.isValid() && !stationModel_->removingRows())
                map_->showStation(pipeline_.table().cell(current.row() + 1, StationColumn::Name));
        });
    const MapSettings stored =
        MapSettings::read([this](const std::string& key, const std::string& fallback) {
            return settingsStore_->read(MapSettings::section, key, fallback);
        });
    // Opens the map during construction when the settings say so, which is why the pipeline and
    // stations_ must be ready by now.
    if (stored.open)
        mnuViewMap_Click();
}

void frmMain::mnuViewMap_Click()
{
    if (!map_) {
        map_ = new frmMap(pipeline_.table(), pipeline_.mapStations(), clock_, *settingsStore_,
                          options_.map, this);
        // Done once, when the map window is made; subscribing on each opening would deliver a
        // batch to the feed more than once. The destructor takes it back.
        pipeline_.subscribe(&map_->stationListFeed());
        connect(map_, &frmMap::stationChosen, this, [this](const std::string& name) {
            const int row = pipeline_.table().FindStationRow(name);
            // Table rows start at 1, so a smaller number means the station has no row, for
            // instance because it left after the map was drawn.
            if (row < 1)
                return;
            // selectRow() emits currentRowChanged before it returns, and the flag keeps that
            // handler from sending the choice back to the map. Table row 1 is row 0 of the view.
            selectingFromMap_ = true;
            vaSpread1->selectRow(row - 1);
            selectingFromMap_ = false;
        });
        connect(map_, &frmMap::ignoreStationRequested, stations_, &StationsOverTime::ignoreStation);
    }
    // show() alone would leave a window that is already open behind the others, so it is also
    // raised and activated.
    map_->show();
    map_->raise();
    map_->activateWindow();
}

void frmMain::frmHelpStats_Click()
{
    if (!stats_)
        stats_ = new frmStats(pipeline_.decoder(), this, options_.statsRefreshMs);
    stats_->show();
    stats_->raise();
    stats_->activateWindow();
}

void frmMain::mnuHelpAbout_Click()
{
    if (!about_)
        about_ = new frmAbout(this);
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void frmMain::mnuServerAGWPE_Click()
{
    switchRadioLink("mnuServerAGWPE");
}
void frmMain::mnuTncConnect_Click()
{
    switchRadioLink("mnuTncConnect");
}

void frmMain::mnuNetworkSettings_Click()
{
    // Read anew each time the dialog opens, so a home position stored since the last time is the
    // one offered.
    const MapSettings map =
        MapSettings::read([this](const std::string& key, const std::string& fallback) {
            return settingsStore_->read(MapSettings::section, key, fallback);
        });
    // Stays empty when no home is stored, which the dialog can tell apart from a home at latitude
    // 0 and longitude 0.
    std::optional<NetworkSettingsView::Home> home;
    if (map.hasHome)
        home = NetworkSettingsView::Home{map.homeLatitude, map.homeLongitude};
    auto* dialog = new NetworkSettingsView(networkSettings_, home, this);
    // open() returns at once, so the dialog must outlive this function; it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void frmMain::mnuTncCom_Click()
{
    auto* dialog = new CommView(serialSettings_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void frmMain::mnuTestClear_Click()
{
    mapOutput_->grid().clearWaypoints();
}

void frmMain::mnuOzi_Click()
{
    mapOutput_->mnuOzi_Click();
}

void frmMain::vaSpread1_ButtonClicked(int col, int row)
{
    // The grid's handler comes first, so the map refreshes from the state after the click.
    mapOutput_->grid().vaSpread1_ButtonClicked(col, row);
    if (map_)
        map_->refreshFollowed();
}

void frmMain::vaSpread1_DblClick(int col, int row)
{
    mapOutput_->grid().vaSpread1_DblClick(col, row);
}

void frmMain::frmModeLive_Click()
{
    recording_.setMode(RecordingMode::Live);
}
void frmMain::frmModePlayback_Click()
{
    recording_.setMode(RecordingMode::Playback);
}
void frmMain::frmModeRecording_Click()
{
    // Lines captured while a load runs would add unsaved entries, and RecordingLoader::adopt()
    // would then refuse the recording it had just read.
    if (recordingCommands_->refusedWhileLoading()) {
        showRecordingState();
        return;
    }
    recording_.setMode(RecordingMode::Recording);
}

void frmMain::addLoadProgress()
{
    // Hidden until a load runs; the recording in use plays on meanwhile.
    auto* bar = new QProgressBar(statusBar());
    bar->setObjectName(QStringLiteral("loadProgress"));
    // The job's values go straight to setValue() and so count in thousandths: 250 reads as
    // "Loading 25%".
    bar->setRange(0, 1000);
    bar->setFormat(QStringLiteral("Loading %p%"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), statusBar());
    cancel->setObjectName(QStringLiteral("loadCancel"));
    statusBar()->addPermanentWidget(bar);
    statusBar()->addPermanentWidget(cancel);
    bar->hide();
    cancel->hide();
    // RecordingLoader makes its job once and starts the same object for each load, so connecting
    // here once is enough.
    BackgroundJob& job = recordingCommands_->loadJob();
    connect(&job, &BackgroundJob::progressed, bar, &QProgressBar::setValue);
    connect(cancel, &QPushButton::clicked, &job, &BackgroundJob::cancel);
    connect(&job, &BackgroundJob::runningChanged, this, [bar, cancel](bool running) {
        // Runs at the start and at the end of a load, so the next one does not open with the last
        // one's position.
        bar->setValue(0);
        bar->setVisible(running);
        cancel->setVisible(running);
    });
    recordingCommands_->showStatus = [this](const QString& text) {
        statusBar()->showMessage(text);
    };
}

BackgroundJob& frmMain::loadJob()
{
    return recordingCommands_->loadJob();
}

void frmMain::Timer1_Timer()
{
    // ReplayFollower calls the same tick() between these beats, so ticks do not come at even
    // intervals.
    recording_.tick();
}
void frmMain::Command1_Click()
{
    recording_.live();
}

void frmMain::Command4_Click()
{
    recordingCommands_->record();
}

void frmMain::Command5_Click()
{
    recordingCommands_->play();
}

void frmMain::mnuFileSave_Click()
{
    recordingCommands_->save();
}

void frmMain::mnuFileLoad_Click()
{
    recordingCommands_->load();
}

void frmMain::showRecordingState()
{
    const RecordingMode mode = recording_.mode();
    menuItem(QStringLiteral("frmModeLive"))->setChecked(mode == RecordingMode::Live);
    menuItem(QStringLiteral("frmModePlayback"))->setChecked(mode == RecordingMode::Playback);
    menuItem(QStringLiteral("frmModeRecording"))->setChecked(mode == RecordingMode::Recording);
    // Acts only on a difference, because start() on a running QTimer begins its interval again:
    // calls that come faster than the interval would keep putting the tick off.
    if (recording_.timerRunning() != Timer1->isActive()) {
        if (recording_.timerRunning())
            Timer1->start();
        else
            Timer1->stop();
    }
    setWindowTitle(QString::fromStdString(recording_.windowTitle()));
}

void frmMain::showMessage(const QString& text, bool warning, std::function<void()> closed)
{
    // The box carries the window's title of the moment, which showRecordingState() takes from the
    // recording.
    showMessageBox(this, windowTitle(), text, warning, std::move(closed));
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Qt can deliver a resize before the constructor has made the layout; the pointer is still
    // null then.
    if (controlLayout_)
        controlLayout_->applyPlayerSizeRule();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // With unsaved entries the first pass refuses the close and asks. Once the entries are saved
    // or given up, the callback sets the flag and calls close() again, and this second pass skips
    // the question even if hasUnsavedEntries() is still true because they were discarded.
    if (recording_.hasUnsavedEntries() && !closeConfirmed_) {
        event->ignore();
        // No callback for a cancelled question is given: the event is already ignored and the flag
        // still false, so the window simply stays open.
        recordingCommands_->whenEntriesSafe(RecordingControl::closeQuestion, [this] {
            closeConfirmed_ = true;
            close();
        });
        return;
    }
    // Cleared once used, so that a window shown again after this close would ask anew.
    closeConfirmed_ = false;
    // From here on the close goes through. Nothing above this line shuts anything down, so a user
    // who keeps the entries returns to a window that still works in full.
    stations_->finish();
    if (about_)
        about_->close();
    if (stats_)
        stats_->close();
    if (map_)
        map_->closeForExit();
    if (splash_)
        splash_->close();
    // Reached only by a close that goes through, and before the base class handles the event, so
    // the place stored is the one the user left.
    MainWindowPlacement::save(*this, *gridSplitter, *settingsStore_);
    QMainWindow::closeEvent(event);
}
