/*
 * Checks the dialog for the TNC and modem port and speed against a real settings file in a
 * temporary folder. Values are put into the store before a dialog is built, the dialog shows them
 * as checked radio buttons, and a second QSettings on the same file then tells what was stored. A
 * button's id carries its meaning: the port number itself, or the speed divided by 1200. Opening
 * the dialog and clicking its radio buttons must leave the file alone; OK or Enter writes all four
 * values.
 */
#include "app/main/CommView.h"

#include "links/SerialSettings.h"
#include "platform/QtSettingsStore.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Gives each test its own empty settings file. The members are destroyed in reverse order, so the
// settings go before the store and the store before the folder is removed; keep them declared in
// this order.
class CommViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes the framework skip the test body, so no test runs
        // without a store.
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<QtSettingsStore>(dir.filePath(QStringLiteral("Harlune.conf")));
        settings = std::make_unique<SerialSettings>(*store);
    }

    // Lists the keys as group and name, such as "serial/port", read past the store under test. Two
    // equal lists mean that no key was added or removed.
    QStringList storedKeys() const
    {
        return QSettings(store->fileName(), QSettings::IniFormat).allKeys();
    }

    // A key that does not exist gives an empty string.
    QString stored(const char* key) const
    {
        return QSettings(store->fileName(), QSettings::IniFormat)
            .value(QLatin1String(key))
            .toString();
    }

    // Button names are made of the group's name and the button's id: "BaudRateRdo_16" is the 19200
    // button. The result is null if there is no such button.
    static QRadioButton* button(const CommView& dialog, const QString& name)
    {
        return dialog.findChild<QRadioButton*>(name);
    }

    QTemporaryDir dir;
    std::unique_ptr<QtSettingsStore> store;
    std::unique_ptr<SerialSettings> settings;
};

TEST_F(CommViewTest, LayoutCaptionsAndIndexes)
{
    CommView dialog(*settings);
    dialog.show();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CommView"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("TNC Comm Parameter Settings"));
    EXPECT_FALSE(dialog.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());

    // One entry per button group, in the order its buttons were added. The speed ids are multiples
    // of 1200: 1 is 1200, 2 is 2400, 4 is 4800, 8 is 9600 and 16 is 19200.
    const struct {
        QButtonGroup* group;
        const char* name;
        QList<int> indexes;
        QStringList captions;
    } groups[] = {
        {dialog.CommPortRdo(), "CommPortRdo", {1, 2, 3, 4}, {"COM&1", "COM&2", "COM&3", "C&OM4"}},
        {dialog.BaudRateRdo(),
         "BaudRateRdo",
         {1, 2, 4, 8, 16},
         {"12&00", "2&400", "4&800", "&9600", "1&9200"}},
        {dialog.ModemCommPortRdo(),
         "ModemCommPortRdo",
         {1, 2, 3, 4},
         {"COM&1", "COM&2", "COM&3", "C&OM4"}},
        {dialog.ModemBaudRateRdo(),
         "ModemBaudRateRdo",
         {1, 2, 4, 8, 16},
         {"12&00", "2&400", "4&800", "&9600", "1&9200"}},
    };
    for (const auto& expected : groups) {
        ASSERT_NE(expected.group, nullptr);
        EXPECT_EQ(expected.group->objectName(), QLatin1String(expected.name));
        QList<int> indexes;
        QStringList captions;
        for (QAbstractButton* b : expected.group->buttons()) {
            indexes.append(expected.group->id(b));
            captions.append(b->text());
        }
        EXPECT_EQ(indexes, expected.indexes) << expected.name;
        EXPECT_EQ(captions, expected.captions) << expected.name;
    }

    QStringList frames;
    for (const char* name : {"TNCFrame", "CommPortRdoFrame", "BaudRateRdoFrame", "ModemFrame",
                             "ModemCommPortRdoFrame", "ModemBaudRateRdoFrame"})
        frames.append(dialog.findChild<QGroupBox*>(QLatin1String(name))->title());
    EXPECT_EQ(frames, (QStringList{"TNC", "&Comm Port", "&Baud Rate", "Modem", "&Comm Port",
                                   "&Baud Rate"}));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OkButton"));
    EXPECT_EQ(ok->text(), QStringLiteral("Ok"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"))->text(),
              QStringLiteral("Cancel"));
}

// One case: the four texts in the file, then the ids expected to be checked. A null serialPort
// means that nothing is written at all; if it is set, the other three texts must be set too.
struct Stored {
    const char* serialPort;
    const char* serialSpeed;
    const char* modemPort;
    const char* modemSpeed;
    int commPort, baudRate, modemCommPort, modemBaudRate;
};

class CommViewOpeningTest : public CommViewTest, public testing::WithParamInterface<Stored> { };

TEST_P(CommViewOpeningTest, SelectsTheStoredValues)
{
    const Stored& s = GetParam();
    if (s.serialPort) {
        store->write("serial", "port", s.serialPort);
        store->write("serial", "speed", s.serialSpeed);
        store->write("modem", "port", s.modemPort);
        store->write("modem", "speed", s.modemSpeed);
    }
    // Taken after the values are written, so the comparison at the end covers only what building
    // the dialog does.
    const QStringList before = storedKeys();
    CommView dialog(*settings);
    EXPECT_EQ(dialog.CommPortRdo()->checkedId(), s.commPort);
    EXPECT_EQ(dialog.BaudRateRdo()->checkedId(), s.baudRate);
    EXPECT_EQ(dialog.ModemCommPortRdo()->checkedId(), s.modemCommPort);
    EXPECT_EQ(dialog.ModemBaudRateRdo()->checkedId(), s.modemBaudRate);
    EXPECT_EQ(storedKeys(), before);
}

// An empty file selects port 1 and 9600. Ports out of range go to the nearest end, "7" to 4 and
// "0" or "-1" to 1, while "abc" gives 1. A speed that is not offered, such as "9601", "8", "fast"
// or an empty text, gives id 8, which is 9600.
INSTANTIATE_TEST_SUITE_P(Values, CommViewOpeningTest,
                         testing::Values(Stored{nullptr, nullptr, nullptr, nullptr, 1, 8, 1, 8},
                                         Stored{"3", "2400", "2", "19200", 3, 2, 2, 16},
                                         Stored{"4", "1200", "1", "4800", 4, 1, 1, 4},
                                         Stored{"7", "9601", "0", "8", 4, 8, 1, 8},
                                         Stored{"abc", "", "-1", "fast", 1, 8, 1, 8}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(CommViewTest, OkStoresAllFourValues)
{
    CommView dialog(*settings);
    dialog.show();
    QTest::mouseClick(button(dialog, QStringLiteral("CommPortRdo_2")), Qt::LeftButton);
    QTest::mouseClick(button(dialog, QStringLiteral("BaudRateRdo_16")), Qt::LeftButton);
    QTest::mouseClick(button(dialog, QStringLiteral("ModemCommPortRdo_4")), Qt::LeftButton);
    QTest::mouseClick(button(dialog, QStringLiteral("ModemBaudRateRdo_1")), Qt::LeftButton);
    // The four clicks alone have stored nothing yet.
    EXPECT_TRUE(storedKeys().isEmpty());
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(stored("serial/port"), QStringLiteral("2"));
    // Stored as the speed, not as the id: 16 * 1200 = 19200.
    EXPECT_EQ(stored("serial/speed"), QStringLiteral("19200"));
    EXPECT_EQ(stored("modem/port"), QStringLiteral("4"));
    EXPECT_EQ(stored("modem/speed"), QStringLiteral("1200"));
}

TEST_F(CommViewTest, EnterIsOkAndStoresWhatIsShown)
{
    CommView dialog(*settings);
    dialog.show();
    // Nothing was chosen and the file is empty, so the defaults on show are what gets written.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stored("serial/port"), QStringLiteral("1"));
    EXPECT_EQ(stored("serial/speed"), QStringLiteral("9600"));
    EXPECT_EQ(stored("modem/port"), QStringLiteral("1"));
    EXPECT_EQ(stored("modem/speed"), QStringLiteral("9600"));
}

TEST_F(CommViewTest, CancelEscapeAndClosingStoreNothing)
{
    // A value that differs from the 4800 clicked below, so an unwanted write would change it.
    store->write("serial", "speed", "2400");
    const QStringList keysBefore = storedKeys();
    // Each way of leaving gets a new dialog: 0 is the Cancel button, 1 the Escape key, 2 closing
    // the window.
    for (int way = 0; way < 3; ++way) {
        CommView dialog(*settings);
        dialog.show();
        QTest::mouseClick(button(dialog, QStringLiteral("CommPortRdo_3")), Qt::LeftButton);
        QTest::mouseClick(button(dialog, QStringLiteral("BaudRateRdo_4")), Qt::LeftButton);
        if (way == 0)
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CancelButton")),
                              Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        // Rejected is also the result of a dialog that has not finished, so the visibility check
        // below is needed to show that it really closed.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << way;
        EXPECT_FALSE(dialog.isVisible()) << way;
        EXPECT_EQ(storedKeys(), keysBefore) << way;
        EXPECT_EQ(stored("serial/speed"), QStringLiteral("2400")) << way;
    }
}

}  // namespace
