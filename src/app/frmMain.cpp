/*
 * Runs the main window: it places the controls, builds the menus and joins the decoder, station
 * table and packet intake to the grid. The constructor first sets up the core objects, then the
 * controls, then the signals and callbacks, and calls startUp() last, when all of these are ready.
 * A received line enters through Processline() and goes to the packet intake, whose activity
 * callback writes a caption into Label1. Layout figures are in twips and are converted with the
 * resolution chosen at construction. The status, statistics and about windows are made when first
 * asked for.
 */
#include "app/frmMain.h"

#include "app/WindowGeometry.h"
#include "app/frmAbout.h"
#include "app/frmStats.h"
#include "intake/Clock.h"
#include "platform/StationGridView.h"
#include "platform/StationTableModel.h"
#include "platform/TimeZoneBias.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVideoWidget>

// The controls start without a parent; placeControl() hands them to the central widget.
// systemClock_ is made only when the options bring no clock, and it must be declared before
// clock_, which dereferences it. In the same way the locale texts and time-zone bias must come
// before the station table, and the table before the packet intake and the model that are built on
// it.
frmMain::frmMain(const frmMainOptions& options)
    : vaSpread1(new StationGridView),
      Label1(new QLabel(QStringLiteral("-"))),
      Command1(new QPushButton(QStringLiteral("Live"))),
      Command4(new QPushButton(QStringLiteral("Record"))),
      Command5(new QPushButton(QStringLiteral("Play"))),
      MediaPlayer1(new QVideoWidget),
      mediaPlayer(new QMediaPlayer(this)),
      Timer1(new QTimer(this)),
      options_(options),
      systemClock_(options.clock ? nullptr : std::make_unique<SystemClock>()),
      clock_(options.clock ? *options.clock : *systemClock_),
      localeTexts_(options.locale),
      timeZoneBias_(options.timeZoneBias ? *options.timeZoneBias : systemTimeZoneBias()),
      stationTable_(localeTexts_, timeZoneBias_),
      packetIntake_(decoder_, stationTable_, clock_, localeTexts_, timeZoneBias_),
      stationModel_(std::make_unique<StationTableModel>(stationTable_, options.locale))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vistrel"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vistrel.svg")));

    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // A resolution given in the options wins, then that of the screen, then 96. It must be set
    // before the first placeControl() or toPixels() call, which scale by it.
    dotsPerInch_ = options_.logicalDotsPerInch
                       ? *options_.logicalDotsPerInch
                       : (screen ? screen->logicalDotsPerInchY() : 96.0);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // Has to come before placeControl(), which takes centralWidget() as the parent.
    setCentralWidget(client);
    placeControl(vaSpread1, "vaSpread1", MainWindowLayout::vaSpread1);
    placeControl(Label1, "Label1", MainWindowLayout::Label1);
    placeControl(Command1, "Command1", MainWindowLayout::Command1);
    placeControl(Command4, "Command4", MainWindowLayout::Command4);
    placeControl(Command5, "Command5", MainWindowLayout::Command5);
    placeControl(MediaPlayer1, "MediaPlayer1", MainWindowLayout::MediaPlayer1);
    // The indicator lies under the grid's left edge; its caption, drawn at its left, shows
    // in the strip beside the grid without covering the row numbers.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // stackUnder() works only between siblings, so both widgets must already have been placed.
    Label1->stackUnder(vaSpread1);

    // The grid gets a plain pointer; stationModel_ keeps the ownership.
    vaSpread1->setStationModel(stationModel_.get());
    mediaPlayer->setObjectName(QStringLiteral("mediaPlayer"));
    mediaPlayer->setVideoOutput(MediaPlayer1);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    createMenus();

    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(Command4, &QPushButton::clicked, this, &frmMain::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmMain::Command5_Click);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(vaSpread1, &StationGridView::buttonClicked, this, &frmMain::vaSpread1_ButtonClicked);
    connect(vaSpread1, &StationGridView::dblClick, this, &frmMain::vaSpread1_DblClick);

    // The callbacks capture this, so they must not be called once the window is gone. They are set
    // before startUp(), so activity from then on is not missed.
    packetIntake_.onActivity = [this](const std::string& caption) {
        Label1->setText(QString::fromStdString(caption));
    };
    packetIntake_.captureLine = [this](std::string_view line) { captureLine(line); };
    stationTable_.OziUpload = [this](std::int32_t row) { OziUpload(row); };

    // startUp() works out the window position from its height, so the size has to be set first.
    resize(toPixels(MainWindowLayout::window.width), toPixels(MainWindowLayout::window.height));
    startUp();
}

frmMain::~frmMain()
{
    // The auxiliary windows read the core objects, which go before the QObject children.
    delete splash_;
    delete stats_;
    delete about_;
    // Dropped before the members are destroyed, so that the intake can no longer reach Label1
    // through it.
    packetIntake_.onActivity = nullptr;
}

// There are 1440 twips to an inch, so at 96 dpi 1500 twips come to 100 pixels, and at 144 dpi to
// 150.
int frmMain::toPixels(int twips) const
{
    return twipsToPixels(twips, dotsPerInch_);
}

// The inverse, used to hand pixel sizes of the window and screen to layout rules that work in
// twips.
int frmMain::toTwips(int pixels) const
{
    return pixelsToTwips(pixels, dotsPerInch_);
}

// Positions are relative to the central widget. No layout manages these controls, so they stay
// where they are put when the window is resized, except that resizeEvent() adjusts the player.
void frmMain::placeControl(QWidget* control, const char* name, const TwipsRect& twips)
{
    control->setParent(centralWidget());
    control->setObjectName(QLatin1String(name));
    control->setGeometry(toPixels(twips.left), toPixels(twips.top), toPixels(twips.width),
                         toPixels(twips.height));
}

// Creates a menu entry, registers it under its object name and connects it to a member function. A
// null menu puts the entry directly on the menu bar. The action is returned so that the caller can
// go on to set its check mark.
QAction* frmMain::addItem(QMenu* menu, const char* caption, const char* name,
                          void (frmMain::*handler)(), bool checkable)
{
    QAction* action = menu ? menu->addAction(QString::fromLatin1(caption))
                           : menuBar()->addAction(QString::fromLatin1(caption));
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    // Names must be unique: a second entry with the same name would replace the first in the map.
    menuItems_[action->objectName()] = action;
    // Qt flips a checkable action before it emits triggered(), so the lambda flips it back before
    // calling the handler. When Basic is checked and Pro is clicked, Pro is briefly checked,
    // unchecked again, and then checked by applyProductProfile(), which also clears Basic.
    // setChecked() does not emit triggered(), so none of this calls the handler again.
    connect(action, &QAction::triggered, this, [this, action, handler] {
        // Check marks show state kept elsewhere: the handler sets them, a click alone does not.
        if (action->isCheckable())
            action->setChecked(!action->isChecked());
        (this->*handler)();
    });
    return action;
}

// Separators are named and registered too, so that applyProductProfile() can hide them with the
// items they set apart.
QAction* frmMain::addSeparator(QMenu* menu, const char* name)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QLatin1String(name));
    menuItems_[separator->objectName()] = separator;
    return separator;
}

// Finds actions made by addItem() and addSeparator(); the top-level menus are not in the map. An
// unknown name gives nullptr, which applyProductProfile() does not test for, so the names there
// must match those in createMenus().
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

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    addItem(options, "Connect to &AGWPE", "mnuServerAGWPE", &frmMain::mnuServerAGWPE_Click, true);
    addSeparator(options, "mnujunk5");
    addItem(options, "&Set TNC Com Port", "mnuTncCom", &frmMain::mnuTncCom_Click);
    addItem(options, "&Connect to TNC", "mnuTncConnect", &frmMain::mnuTncConnect_Click, true);
    addSeparator(options, "mnujunk8");
    addItem(options, "&Clear Waypoints", "mnuTestClear", &frmMain::mnuTestClear_Click);

    // The null menu makes this a clickable entry on the menu bar itself, with no drop-down.
    addItem(nullptr, "&Connect to OziExplorer", "mnuOzi", &frmMain::mnuOzi_Click);

    QMenu* product = menuBar()->addMenu(QStringLiteral("&Product"));
    product->setObjectName(QStringLiteral("mnuProduct"));
    // Sets the mark alone; the handler does not run, because setChecked() emits no triggered().
    addItem(product, "Vistrel &Basic", "mnuProductBasic", &frmMain::mnuProductBasic_Click, true)
        ->setChecked(true);
    addItem(product, "Vistrel &Pro", "mnuProductPro", &frmMain::mnuProductPro_Click, true);
    addItem(product, "Vistrel Digital &Encoder", "mnuProductEncoder",
            &frmMain::mnuProductEncoder_Click, true);
    addItem(product, "Vistrel &Digital Player", "mnuProductPlayer",
            &frmMain::mnuProductPlayer_Click, true);

    QMenu* mode = menuBar()->addMenu(QStringLiteral("&Mode"));
    mode->setObjectName(QStringLiteral("frmMode"));
    addItem(mode, "&Live", "frmModeLive", &frmMain::frmModeLive_Click, true)->setChecked(true);
    addItem(mode, "&Playback", "frmModePlayback", &frmMain::frmModePlayback_Click, true);
    addItem(mode, "&Recording", "frmModeRecording", &frmMain::frmModeRecording_Click, true);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("frmHelp"));
    addItem(help, "&Stats", "frmHelpStats", &frmMain::frmHelpStats_Click);
    addSeparator(help, "mnujunk43");
    addItem(help, "&About", "mnuHelpAbout", &frmMain::mnuHelpAbout_Click);
}

// Runs once at the end of construction, when the controls, menus and callbacks are in place and
// the window has its size.
void frmMain::startUp()
{
    OziExplorerRunning = false;
    vaSpread1->applyStartupLayout();
    mnuOzi_Click();
    inwinsock = false;
    decoder_.initDecoder();

    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Geometry from the options comes first, then that of the screen, and with no screen at all an
    // area of 1024 by 768.
    const QRect screenGeometry = options_.screenGeometry
                                     ? *options_.screenGeometry
                                     : (screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    const TwipsPoint position =
        mainWindowPosition(toTwips(screenGeometry.height()), toTwips(height()));
    // The computed position is relative to the screen, so the screen's own origin is added. On a
    // screen that begins at x 1920, an offset of 300 twips at 96 dpi gives x 1940.
    move(screenGeometry.left() + toPixels(position.x), screenGeometry.top() + toPixels(position.y));
    // The time-zone bias was read when the table and packet intake were made; it is not
    // read again while the program runs.
}

// Hands the line on unchanged and returns the intake's own result.
bool frmMain::Processline(const std::string& inputline, const std::string& datasource,
                          double TimeDate, std::int16_t TimeOffset)
{
    return packetIntake_.Processline(inputline, datasource, TimeDate, TimeOffset);
}

// Creates the window when there is none but does not show it. Its close timer starts in its
// constructor, so ask for it only when it is about to be shown.
frmSplash* frmMain::statusWindow()
{
    if (!splash_)
        splash_ = new frmSplash(this, options_.splashIntervals);
    return splash_;
}

// Unlike statusWindow(), this creates nothing; it returns whatever pointer is held at the moment.
frmStats* frmMain::statsWindow() const
{
    return stats_;
}

frmAbout* frmMain::aboutWindow() const
{
    return about_;
}

// Records the profile, marks exactly one of the four product items and shows or hides parts of the
// Options menu. For Pro, only mnuProductPro ends up checked.
void frmMain::applyProductProfile(ProductProfile profile)
{
    productProfile_ = profile;
    menuItem(QStringLiteral("mnuProductBasic"))->setChecked(profile == ProductProfile::Basic);
    menuItem(QStringLiteral("mnuProductPro"))->setChecked(profile == ProductProfile::Pro);
    menuItem(QStringLiteral("mnuProductEncoder"))->setChecked(profile == ProductProfile::Encoder);
    menuItem(QStringLiteral("mnuProductPlayer"))->setChecked(profile == ProductProfile::Player);
    // Hiding an item leaves its link as it is.
    const OptionsMenuVisibility visible = optionsMenuVisibility(profile);
    // Each separator follows the group above it, so hiding a group leaves no stray line. The Clear
    // Waypoints item is not touched and stays as it is.
    menuItem(QStringLiteral("mnuServerAGWPE"))->setVisible(visible.agwpeItems);
    menuItem(QStringLiteral("mnujunk5"))->setVisible(visible.agwpeItems);
    menuItem(QStringLiteral("mnuTncCom"))->setVisible(visible.tncItems);
    menuItem(QStringLiteral("mnuTncConnect"))->setVisible(visible.tncItems);
    menuItem(QStringLiteral("mnujunk8"))->setVisible(visible.tncItems);
}

void frmMain::mnuProductBasic_Click() { applyProductProfile(ProductProfile::Basic); }
void frmMain::mnuProductPro_Click() { applyProductProfile(ProductProfile::Pro); }
void frmMain::mnuProductEncoder_Click() { applyProductProfile(ProductProfile::Encoder); }
void frmMain::mnuProductPlayer_Click() { applyProductProfile(ProductProfile::Player); }

void frmMain::frmHelpStats_Click()
{
    if (!stats_)
        stats_ = new frmStats(decoder_, this, options_.statsRefreshMs);
    // These calls also serve a window that is already open, bringing it to the front instead of
    // making a second one.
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

// The recording, the radio links, the map-program link and the grid actions plug in here.
void frmMain::mnuFileLoad_Click() {}
void frmMain::mnuFileSave_Click() {}
void frmMain::mnuServerAGWPE_Click() {}
void frmMain::mnuTncCom_Click() {}
void frmMain::mnuTncConnect_Click() {}
void frmMain::mnuTestClear_Click() {}
void frmMain::mnuOzi_Click() {}
void frmMain::frmModeLive_Click() {}
void frmMain::frmModePlayback_Click() {}
void frmMain::frmModeRecording_Click() {}
void frmMain::Command1_Click() {}
void frmMain::Command4_Click() {}
void frmMain::Command5_Click() {}
void frmMain::Timer1_Timer() {}
void frmMain::vaSpread1_ButtonClicked(int, int) {}
void frmMain::vaSpread1_DblClick(int, int) {}
void frmMain::OziUpload(std::int32_t) {}
void frmMain::captureLine(std::string_view) {}

// Only the player follows the window size. Its new size is worked out from the window size and the
// player's present place and size, all converted to twips and back. Resizing the child does not
// resize the window, so this does not call itself.
void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    const QRect player = MediaPlayer1->geometry();
    const TwipsSize size = mediaPlayerSize({toTwips(width()), toTwips(height())},
                                           {toTwips(player.x()), toTwips(player.y())},
                                           {toTwips(player.width()), toTwips(player.height())});
    MediaPlayer1->resize(toPixels(size.width), toPixels(size.height));
}

// Closes the auxiliary windows ahead of the main one; they are set to delete themselves on
// closing, so this frees them as well.
void frmMain::closeEvent(QCloseEvent* event)
{
    if (about_)
        about_->close();
    if (stats_)
        stats_->close();
    if (splash_)
        splash_->close();
    QMainWindow::closeEvent(event);
}
