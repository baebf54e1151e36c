/*
 * Checks that a table of APRS stations, the Qt model over it and the grid view agree on texts,
 * check boxes, clicks and signals. Changes reach the model along two paths: some tests write the
 * table and hand the model a hand-made batch, others feed lines to a pipeline the model is
 * subscribed to. Signal spies and a paint recorder then tell how much of the grid one change
 * touched. Table cells and the view's own signals count rows and columns from one, while Qt
 * indexes count from zero, so the tests shift by one between them.
 */
#include "base/LocaleTexts.h"
#include "intake/StationTable.h"
#include "pipeline/PacketPipeline.h"
#include "platform/RowNumberHeader.h"
#include "platform/StationGridView.h"
#include "platform/StationTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

#include "support/FixedClock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The whole part counts days from 1899-12-30 and the fraction is the time of day: 0.5709143518 of
// 86400 seconds is 49327 seconds, which is 13:42:07.
constexpr double december14 = 37969.5709143518;  // 2003-12-14 13:42:07

// Writes a station with texts of the test's choosing, then hands the model the batch the
// pipeline publishes after such a write: the station added when its row is new, else changed.
void addStation(StationTable& table, StationSubscriber& model, const std::string& name,
                double latitude, const std::string& description = "\r\nline\r\n")
{
    // Taken before the write, because the row count afterwards is what tells a new station from a
    // changed one. Writing a known name leaves the count alone, so its id goes to the changed
    // list.
    const int rowsBefore = table.rowCount();
    const int row =
        table.UpdateStation(name, 0, latitude, -72.0291666666667, 1234, 36, 90, description,
                            "AGWPE", name + ">APRS:!4903.50N/07201.75W>", 8454016, december14, 0);
    StationChanges changes;
    changes.received = true;
    (table.rowCount() > rowsBefore ? changes.added : changes.changed)
        .push_back(table.record(row).id);
    model.stationsChanged(changes);
}

// Members are built in this order and destroyed in reverse: the model refers to the table, the
// table takes the locale, and the view goes first while the model it shows is still alive. Keep
// the order when adding members.
struct GridFixture : testing::Test {
    EnglishUsLocaleTexts locale;
    StationTable table{locale, 0};
    StationTableModel model{table, QLocale(QStringLiteral("en_US"))};
    StationGridView view;

    GridFixture()
    {
        view.setStationModel(&model);
        view.applyStartupLayout();
        view.resize(900, 300);
    }

    // Takes row and column from one, like the table, and shifts both for the model: text(1, 4)
    // reads the model index (0, 3).
    QString text(int row, int column, int role = Qt::DisplayRole) const
    {
        return model.data(model.index(row - 1, column - 1), role).toString();
    }
};

// Counts what one change of the table tells the view.
struct ModelSignals {
    // The spies start counting when this is constructed, so create it after the set-up writes and
    // right before the change to measure. The tests put it in a block of its own to start each
    // change from zero.
    explicit ModelSignals(const StationTableModel& model)
        : dataChanged(&model, &QAbstractItemModel::dataChanged),
          rowsInserted(&model, &QAbstractItemModel::rowsInserted),
          layoutChanged(&model, &QAbstractItemModel::layoutChanged),
          modelReset(&model, &QAbstractItemModel::modelReset)
    { }
    QSignalSpy dataChanged;
    QSignalSpy rowsInserted;
    QSignalSpy layoutChanged;
    QSignalSpy modelReset;
};

}  // namespace

TEST_F(GridFixture, HeaderTextsCheckBoxColumnsAndTheHiddenColumn)
{
    const char* const headers[] = {
        "OziExplorer ID", "Monitor",    "Track",       "Name",    "Symbol Number", "Latitude",
        "Longitude",      "Altitude",   "Speed",       "Heading", "Status",        "Description",
        "Last Updated",   "DateSerial", "Data Source", "Line",    "Detail",        "Colour"};
    ASSERT_EQ(model.columnCount(), 18);
    EXPECT_EQ(model.rowCount(), 0);
    addStation(table, model, "N0CALL", 49.0583333333333);
    for (int column = 1; column <= 18; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(model.headerData(column - 1, Qt::Horizontal).toString(),
                  QString::fromLatin1(headers[column - 1]));
        // Monitor (2) and Track (3) are the check box columns. The others must return an invalid
        // check state, since a valid one would make the view draw a box in them.
        const bool checkBox = column == 2 || column == 3;
        const QModelIndex index = model.index(0, column - 1);
        EXPECT_EQ(model.flags(index).testFlag(Qt::ItemIsUserCheckable), checkBox);
        EXPECT_EQ(model.data(index, Qt::CheckStateRole).isValid(), checkBox);
        EXPECT_EQ(view.isColumnHidden(column - 1), column == 14);
    }
    EXPECT_EQ(model.data(model.index(0, 1), Qt::CheckStateRole).value<Qt::CheckState>(),
              Qt::Unchecked);
}

// The decimal comma is a matter of display: latitude shows as 49,0583333333333 while CellTextRole
// still returns the cell with its point. The point inside the received line must survive too,
// because that column is text and not a number.
TEST(StationTableModelTest, NumbersShowTheLocaleDecimalSeparatorAndTextsStayAsTheyAre)
{
    const EnglishUsLocaleTexts locale;
    StationTable table(locale, 0);
    StationTableModel german(table, QLocale(QStringLiteral("de_DE")));
    addStation(table, german, "N0CALL", 49.0583333333333);
    const auto shown = [&](int column) {
        return german.data(german.index(0, column - 1)).toString();
    };
    EXPECT_EQ(shown(StationColumn::Latitude), QStringLiteral("49,0583333333333"));
    EXPECT_EQ(shown(StationColumn::Longitude), QStringLiteral("-72,0291666666667"));
    EXPECT_EQ(shown(StationColumn::Speed), QStringLiteral("36"));
    EXPECT_EQ(shown(StationColumn::Line), QStringLiteral("N0CALL>APRS:!4903.50N/07201.75W>"));
    EXPECT_EQ(
        german.data(german.index(0, StationColumn::Latitude - 1), StationTableModel::CellTextRole)
            .toString(),
        QStringLiteral("49.0583333333333"));
}

// The display text joins the lines of a description with " | ", dropping the outer line breaks and
// the spaces that follow an inner one. The tool tip keeps separate lines.
TEST_F(GridFixture, DescriptionsAreReadableAndPlainText)
{
    addStation(table, model, "N0CALL", 49.0,
               "\r\nN0CALL>APRS:!4903.50\r\n   N/07201.75W <b>bold</b> & <i>\r\nLast Heard: x\r\n");
    EXPECT_EQ(
        text(1, StationColumn::Description),
        QStringLiteral("N0CALL>APRS:!4903.50 | N/07201.75W <b>bold</b> & <i> | Last Heard: x"));
    const QString tip = text(1, StationColumn::Description, Qt::ToolTipRole);
    EXPECT_FALSE(tip.contains(QStringLiteral("<b>")));
    // Qt may render a tool tip as rich text, so received markup has to be escaped. Rendering the
    // tip as HTML must give back the literal <b> and & characters.
    QTextDocument rendered;
    rendered.setHtml(tip);
    EXPECT_EQ(rendered.toPlainText().replace(QChar::LineSeparator, u'\n'),
              QStringLiteral("N0CALL>APRS:!4903.50\nN/07201.75W <b>bold</b> & <i>\nLast Heard: x"));
}

TEST(StationTableModelTest, CellBytesAreUtf8WhenValidElseOneCharacterPerByte)
{
    // These six bytes form two valid three-byte UTF-8 characters, so they decode to two characters
    // instead of six.
    EXPECT_EQ(StationTableModel::cellText("12/14/2003 1:42:07 \xe5\x8d\x88\xe5\x90\x8e"),
              QStringLiteral("12/14/2003 1:42:07 午后"));
    // The byte E9 opens a three-byte UTF-8 sequence, but a space follows it, so the text is not
    // valid UTF-8 and each byte becomes one character.
    EXPECT_EQ(StationTableModel::cellText("Caf\xe9 >APRS"), QStringLiteral("Café >APRS"));
    // The explicit length keeps the zero byte inside the string; built from a plain literal, it
    // would end after the A.
    EXPECT_EQ(StationTableModel::cellText(std::string("A\0B", 3)), QString::fromLatin1("A\0B", 3));
}

TEST_F(GridFixture, ACheckBoxClickWritesTheCellThenReportsColumnAndRow)
{
    addStation(table, model, "N0CALL", 49.0);
    addStation(table, model, "DL1ABC", 52.5);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &StationGridView::buttonClicked);
    std::string cellWhenReported;
    // Reads the cell while the signal is being delivered. A value of "1" here shows that the write
    // came before the report, which the checks after the click could not tell.
    QObject::connect(&view, &StationGridView::buttonClicked,
                     [&](int col, int row) { cellWhenReported = table.cell(row, col); });

    const QModelIndex track = model.index(1, StationColumn::Track - 1);
    // The column may lie outside the viewport, and a click on a rectangle that is scrolled away
    // would miss it.
    view.scrollTo(track);
    // The click has to land on the box itself and not just in the cell, so the style is asked
    // where it places the indicator. The option must announce a check indicator for the style to
    // lay one out.
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = view.visualRect(track);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QPoint box = view.style()
                           ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view)
                           .center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box);
    ASSERT_EQ(clicked.count(), 1);
    // The signal carries the column first and then the row, both from one: model row 1 is reported
    // as 2.
    EXPECT_EQ(clicked[0][0].toInt(), StationColumn::Track);
    EXPECT_EQ(clicked[0][1].toInt(), 2);
    EXPECT_EQ(cellWhenReported, "1");
    EXPECT_EQ(table.cell(2, StationColumn::Track), "1");
    EXPECT_EQ(model.data(track, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    // A second click on the same spot clears the box again. The first station's cell is read as
    // well, to show that the clicks stayed in their own row.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(table.cell(2, StationColumn::Track), "0");
    EXPECT_EQ(table.cell(1, StationColumn::Track), "0");

    // Other columns take no check state.
    EXPECT_FALSE(
        model.setData(model.index(0, StationColumn::Name - 1), Qt::Checked, Qt::CheckStateRole));
    // The refused write must not be reported as a click either, so the count stays at two.
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(GridFixture, DoubleClicksReportCellsFromOneAndHeadersAsRowZero)
{
    addStation(table, model, "N0CALL", 49.0);
    addStation(table, model, "DL1ABC", 52.5);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy doubleClicked(&view, &StationGridView::dblClick);

    const QModelIndex name = model.index(1, StationColumn::Name - 1);
    view.scrollTo(name);
    // Through the window, as the platform delivers them: press, release, press, release.
    QTest::mouseDClick(view.windowHandle(), Qt::LeftButton, {},
                       view.viewport()->mapTo(&view, view.visualRect(name).center()));
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked[0][0].toInt(), StationColumn::Name);
    EXPECT_EQ(doubleClicked[0][1].toInt(), 2);

    // The section position is relative to the header's viewport and follows horizontal scrolling,
    // so it is read after the scrollTo above. Half the section size moves the point to the middle,
    // away from the resize handles at the edges.
    QHeaderView* header = view.horizontalHeader();
    const int x = header->sectionViewportPosition(StationColumn::Latitude - 1) +
                  header->sectionSize(StationColumn::Latitude - 1) / 2;
    QTest::mouseDClick(view.windowHandle(), Qt::LeftButton, {},
                       header->viewport()->mapTo(&view, QPoint(x, header->height() / 2)));
    ASSERT_EQ(doubleClicked.count(), 2);
    EXPECT_EQ(doubleClicked[1][0].toInt(), StationColumn::Latitude);
    // Row 0 marks a header, which is free for that use because cells count from one. The column is
    // still reported from one.
    EXPECT_EQ(doubleClicked[1][1].toInt(), 0);
    // A header double click does not sort by itself; the grid actions decide.
    EXPECT_EQ(table.cell(1, StationColumn::Name), "N0CALL");
}

TEST_F(GridFixture, With30000StationsOneUpdateChangesOneRow)
{
    // Station i lands in model row i with latitude i / 1000, so ST12345 is at model row 12345,
    // which is row 12346 counted from one.
    for (int i = 0; i < 30000; ++i)
        addStation(table, model, "ST" + std::to_string(i), i / 1000.0);
    ASSERT_EQ(model.rowCount(), 30000);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    {
        ModelSignals seen(model);
        addStation(table, model, "ST12345", 1.5);
        ASSERT_EQ(seen.dataChanged.count(), 1);
        const auto topLeft = seen.dataChanged[0][0].value<QModelIndex>();
        const auto bottomRight = seen.dataChanged[0][1].value<QModelIndex>();
        EXPECT_EQ(topLeft.row(), 12345);
        EXPECT_EQ(bottomRight.row(), 12345);
        // The change spans the columns 0 to 17, the full row, and is reported in one signal.
        EXPECT_EQ(topLeft.column(), 0);
        EXPECT_EQ(bottomRight.column(), 17);
        EXPECT_EQ(seen.rowsInserted.count(), 0);
        EXPECT_EQ(seen.layoutChanged.count(), 0);
        EXPECT_EQ(seen.modelReset.count(), 0);
        EXPECT_EQ(text(12346, StationColumn::Latitude), QStringLiteral("1.5"));
    }
    {
        ModelSignals seen(model);
        addStation(table, model, "NEW", 2.0);
        ASSERT_EQ(seen.rowsInserted.count(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last new row; argument 0 is the
        // parent. The new row follows 29999, the last one until now.
        EXPECT_EQ(seen.rowsInserted[0][1].toInt(), 30000);
        EXPECT_EQ(seen.rowsInserted[0][2].toInt(), 30000);
        // An insert may be followed by data changes, but they have to stay within the new row.
        for (const QList<QVariant>& change : seen.dataChanged) {
            EXPECT_EQ(change[0].value<QModelIndex>().row(), 30000);
            EXPECT_EQ(change[1].value<QModelIndex>().row(), 30000);
        }
        EXPECT_EQ(seen.layoutChanged.count(), 0);
        EXPECT_EQ(seen.modelReset.count(), 0);
        EXPECT_EQ(model.rowCount(), 30001);
    }
    {
        ModelSignals seen(model);
        model.sort(StationColumn::Latitude - 1, Qt::DescendingOrder);
        EXPECT_EQ(seen.layoutChanged.count(), 1);
        EXPECT_EQ(seen.dataChanged.count(), 0);
        EXPECT_EQ(seen.modelReset.count(), 0);
        // The order is numeric: ST29999 has the highest latitude, 29.999. Compared as text, 9.999
        // would come first.
        EXPECT_EQ(text(1, StationColumn::Name), QStringLiteral("ST29999"));
    }
}

// The grid model subscribed to a real pipeline, fed real lines.
struct PipelineGridFixture : testing::Test {
    PipelineGridFixture() { pipeline.subscribe(&model); }
    // The destructor body runs before the members are destroyed. Since the model is destroyed
    // before the pipeline, unsubscribing here keeps the pipeline from holding a pointer to a dead
    // model.
    ~PipelineGridFixture() override { pipeline.unsubscribe(&model); }

    QString name(int modelRow) const
    {
        return model.data(model.index(modelRow, StationColumn::Name - 1)).toString();
    }
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << name(row);
        return shown;
    }

    const EnglishUsLocaleTexts locale;
    FixedClock clock;
    PacketPipeline pipeline{clock, locale, 300};
    // Must stay below the pipeline, because it is built on the pipeline's own table.
    StationTableModel model{pipeline.table(), QLocale(QStringLiteral("en_US"))};
};

// The grid learns of the stations from the pipeline's batches, by id: a new station inserts
// its row, an update repaints it, a killed object removes its row (a view's place on the row
// below follows it up), and a clear resets the grid.
TEST_F(PipelineGridFixture, FollowsThePipelinesBatchesById)
{
    pipeline.Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    // An object report adds a row under the object's name, LEADER, and not under its sender. The
    // star after the name marks the object as live. Rows are now N0CALL 0 and LEADER 1.
    pipeline.Processline("N0CALL>APRS:;LEADER   *092345z4904.50N/07201.75W>", "AGWPE");
    {
        ModelSignals seen(model);
        pipeline.Processline("K1ABC>APRS:!4905.50N/07201.75W-", "AGWPE");
        ASSERT_EQ(seen.rowsInserted.count(), 1);
        EXPECT_EQ(seen.rowsInserted[0][1].toInt(), 2);
        EXPECT_EQ(seen.rowsInserted[0][2].toInt(), 2);
        EXPECT_EQ(seen.modelReset.count(), 0);
    }
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(name(2), QStringLiteral("K1ABC"));
    {
        ModelSignals seen(model);
        pipeline.Processline("K1ABC>APRS:!4906.50N/07201.75W-", "AGWPE");
        ASSERT_EQ(seen.dataChanged.count(), 1);
        EXPECT_EQ(seen.dataChanged[0][0].value<QModelIndex>().row(), 2);
        EXPECT_EQ(seen.rowsInserted.count(), 0);
        // 4906.50N is 49 degrees and 6.5 minutes, and 6.5 / 60 gives 0.1083333333333.
        EXPECT_EQ(model.data(model.index(2, StationColumn::Latitude - 1)).toString(),
                  QStringLiteral("49.1083333333333"));
    }

    // A persistent index is adjusted by the model when rows above it go, as a view's current cell
    // is; a plain index would keep its old row. It starts on K1ABC at row 2 and must end at row 1.
    QPersistentModelIndex below(model.index(2, StationColumn::Name - 1));
    std::vector<bool> removingWhenTold;
    // Records the flag at the moment a listener is told of the removal. The one-element list
    // expected below shows both that one removal was announced and that the flag was already set
    // by then.
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved,
                     [&] { removingWhenTold.push_back(model.removingRows()); });
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The same object with an underscore in place of the star is a kill report, which takes row 1
    // out.
    pipeline.Processline("N0CALL>APRS:;LEADER   _092345z4904.50N/07201.75W>", "AGWPE");
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 1);
    EXPECT_EQ(removingWhenTold, std::vector<bool>{true});
    EXPECT_FALSE(model.removingRows());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(name(0), QStringLiteral("N0CALL"));
    EXPECT_EQ(name(1), QStringLiteral("K1ABC"));
    EXPECT_EQ(below.row(), 1);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    pipeline.clear();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

// A seek refills the table in place: stations that stay keep their rows and those no line
// writes leave one by one; a refill that puts the rows in another order resets the grid.
TEST_F(PipelineGridFixture, ARefillRemovesTheRowsThatLeftOrResetsWhenRowsMoved)
{
    const auto line = [](const std::string& name) {
        return PipelineLine{name + ">APRS:!4903.50N/07201.75W-", "AGWPE"};
    };
    for (const char* name : {"AAA", "BBB", "CCC"})
        pipeline.Processline(line(name).line, "AGWPE");

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // CCC has no line in the refill, so its row 2 is removed, while AAA and BBB keep rows 0 and 1
    // and no reset is needed.
    pipeline.refill({line("AAA"), line("BBB")});
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 2);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(names(), (QStringList{"AAA", "BBB"}));

    // The same two stations arrive in the opposite order. Both rows move, so the model reports a
    // reset instead of single row changes.
    pipeline.refill({line("BBB"), line("AAA")});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(names(), (QStringList{"BBB", "AAA"}));
}

namespace {

// Adds up the regions of the paint events of the object it watches. Returning false lets each
// event go on to that object, so painting is not disturbed.
struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

}  // namespace

TEST_F(GridFixture, AnUpdateRepaintsOnlyItsRow)
{
    for (int i = 0; i < 30000; ++i)
        addStation(table, model, "ST" + std::to_string(i), i / 1000.0);
    PaintRecorder recorder;
    // Item views paint their cells on the viewport, so the filter belongs there and not on the
    // view. It is installed before show() to catch the first paint.
    view.viewport()->installEventFilter(&recorder);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The first paint covers the whole viewport; what follows the update is measured alone.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (QRegion(view.viewport()->rect()) - recorder.painted).isEmpty(); }, 5000));
    recorder.painted = QRegion();
    addStation(table, model, "ST2", 7.25);
    // Repaints are delivered later through the event loop, so the test has to wait for one before
    // it looks at the region.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 2000));
    const auto rowRect = [&](int modelRow) {
        return view.visualRect(model.index(modelRow, 0))
            .united(view.visualRect(model.index(modelRow, StationColumn::Name - 1)));
    };
    // QRegion::contains is an overlap test when given a rectangle, so this asks that some part of
    // row 2 was painted. The neighbours are probed at their centre points.
    EXPECT_TRUE(recorder.painted.contains(rowRect(2)));
    EXPECT_FALSE(recorder.painted.contains(rowRect(1).center()));
    EXPECT_FALSE(recorder.painted.contains(rowRect(3).center()));
}

// The row numbers take the width Qt's own header would give them, measured without reading
// every row, and widen when the row count gains a digit.
TEST(RowNumberHeaderTest, IsAsWideAsQtsOwnHeaderForTheSameRows)
{
    QStandardItemModel model(0, 1);
    QTableView ours;
    QTableView qts;
    ours.setVerticalHeader(new RowNumberHeader(&ours));
    ours.setModel(&model);
    qts.setModel(&model);
    // A header that QTableView creates itself is clickable, but a plain QHeaderView is not by
    // default, so the replacement has to bring this along for header clicks to work.
    ASSERT_TRUE(ours.verticalHeader()->sectionsClickable());
    int narrower = 0;
    // The counts sit on both sides of each new digit, such as 9 and 10 or 99 and 100. Both views
    // share one model, so both headers measure the same rows.
    for (const int rows : {1, 9, 10, 99, 100, 999, 1000, 22630}) {
        model.setRowCount(rows);
        const QSize hint = ours.verticalHeader()->sizeHint();
        EXPECT_EQ(hint, qts.verticalHeader()->sizeHint()) << rows << " rows";
        EXPECT_GE(hint.width(), narrower) << rows << " rows";
        narrower = hint.width();
    }
    // Going back from 22630 rows to 9 also shows that the hint follows the current count. The loop
    // accepts equal widths, so this comparison is the one that demands real growth.
    model.setRowCount(9);
    const int oneDigit = ours.verticalHeader()->sizeHint().width();
    model.setRowCount(10000);
    EXPECT_GT(ours.verticalHeader()->sizeHint().width(), oneDigit);
}
