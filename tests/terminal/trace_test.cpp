/*
 * Runs the whole window against a simulated drive mapped as port 1 and checks the trace window
 * that Ctrl+T opens: the plotted rise of a posmove and its mark, clear, reopening, the CSV files
 * of readings, commands and moves, the moves table with its band, and saved PNG and PDF pictures.
 * Plot checks grab the widget and use rowsOf, which gives each column the row, if any, where a
 * colour lies, with firstColumn and lastColumn finding the ends. Save dialogs are answered by a
 * zero-delay timer that fires inside the dialog's modal loop once the shortcut has opened it.
 */
#include "conversion.h"
#include "movestablemodel.h"
#include "simulateddrive.h"
#include "terminalsession.h"
#include "testsupport.h"
#include "tracemodel.h"
#include "tracepixels.h"
#include "tracewidget.h"
#include "tracewindow.h"
#include "windowharness.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace dravix::test {
namespace {

// A posmove on the simulated drive, watched in the trace window, which Ctrl+T opened.
class TraceOnSimulator : public ::testing::Test
{
protected:
    // 150 readings at 50 a second, then the drive stops: a move of 40 readings fits.
    SimulatedDrive m_drive{{QStringLiteral("--rate"), QStringLiteral("50"),
                            QStringLiteral("--count"), QStringLiteral("150")}};
    // Declared after the drive and before the harness, so the device path exists when mapped and
    // the window sees the mapping when built.
    PortMapping m_mapping{1, m_drive.devicePath()};
    WindowHarness m_harness;

    // The trace model held by the window's session, which the tests wait on.
    [[nodiscard]] const TraceModel& trace()
    {
        return m_harness.window().findChild<TerminalSession*>()->trace();
    }
    // Returns null when the trace window does not become the active window in time.
    [[nodiscard]] TraceWindow* openTrace()
    {
        // Ctrl+T goes to the main window, so it is made active first; the outcome of that wait is
        // not needed.
        m_harness.window().activateWindow();
        (void)QTest::qWaitForWindowActive(&m_harness.window());
        QTest::keyClick(&m_harness.window(), Qt::Key_T, Qt::ControlModifier);
        // The trace window is a child of the main window, so reopening finds the same object.
        auto* window = m_harness.window().findChild<TraceWindow*>();
        // Its keys work once it is the active window, as a click on it would make it.
        if (window && !waitFor([&] { return QApplication::activeWindow() == window; }))
            return nullptr;
        return window;
    }
    // Found by its object name, "Trace".
    [[nodiscard]] static TraceWidget& plot(TraceWindow& window)
    {
        return *window.findChild<TraceWidget*>(QStringLiteral("Trace"));
    }
    [[nodiscard]] static QImage picture(TraceWindow& window)
    {
        // Switches to the whole run before the grab, so the picture covers every reading.
        plot(window).setSpan(TraceView::Span::WholeRun);
        return plot(window).grab().toImage();
    }
    // Answers the save dialog that `keys` opens with `path`, as a user would.
    static void saveAs(TraceWindow& window, const QString& path, QKeyCombination keys)
    {
        // Its keys work while it is the active window, which a dialog just closed may not
        // have left it.
        window.activateWindow();
        // An assertion in a void helper returns at once on failure.
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; }));
        // Runs only once the event loop turns, which is inside the modal dialog the key click
        // opens.
        QTimer::singleShot(0, &window, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        QTest::keyClick(&window, keys.key(), keys.keyboardModifiers());
    }
    [[nodiscard]] std::int32_t newest() const
    {
        // The newest reading, parsed from the top row of the hexadecimal list.
        return readingValue(m_harness.hexList().item(0)->text().toLatin1());
    }
};

TEST_F(TraceOnSimulator, posmoveDrawsARiseAfterItsMarkAndClearEmptiesIt)
{
    // An empty path means the simulator did not start.
    ASSERT_FALSE(m_drive.devicePath().isEmpty());
    m_harness.click(m_harness.option(1));
    TraceWindow* window = openTrace();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Position trace — Comm Port 1 (")))
        << window->windowTitle().toStdString();
    // Some readings come in before the move, so a flat stretch comes before the rise.
    ASSERT_TRUE(waitFor([&] { return trace().size() >= 10; }));
    m_harness.click(m_harness.button("Command7"));
    // 1000 is 10.00 in position, the end of the simulated move.
    ASSERT_TRUE(waitFor([&] { return newest() >= 1000; }));
    // All 150 readings of the run are in.
    ASSERT_TRUE(waitFor([&] { return trace().size() >= 150; }));

    ASSERT_EQ(trace().marks().size(), 1U);
    EXPECT_EQ(trace().marks()[0].label, QStringLiteral("posmove"));

    const QImage image = picture(*window);
    const auto line = rowsOf(image, TraceWidget::lineColor().rgb());
    const auto mark = rowsOf(image, TraceWidget::markColor().rgb());
    const std::optional<int> start = firstColumn(line);
    ASSERT_TRUE(start.has_value());
    // Safe to dereference: a line with a first column has a last one.
    const int end = *lastColumn(line);
    // The row of the line at its first column is the flat level before the move.
    const double flatRow = *line[std::size_t(*start)];
    // Rows count downwards: the rise ends well above where it began.
    EXPECT_LT(*line[std::size_t(end)], flatRow - image.height() / 3.0);
    std::optional<int> rise;
    // The rise starts at the first column more than two pixels above the flat row.
    for (int x = *start; x <= end && !rise; ++x)
        if (line[std::size_t(x)] && *line[std::size_t(x)] < flatRow - 2)
            rise = x;
    ASSERT_TRUE(rise.has_value());
    // Never falling on the way up: a column's line lies no lower than the one before.
    std::optional<double> previous;
    for (int x = *rise; x <= end; ++x) {
        if (!line[std::size_t(x)])
            continue;
        if (previous) {
            // Each column may sit at most two pixels below the one before it.
            EXPECT_LE(*line[std::size_t(x)], *previous + 2.0) << "column " << x;
        }
        previous = line[std::size_t(x)];
    }
    // The mark is drawn after the trace begins and no later than the rise starts.
    const std::optional<int> markAt = firstColumn(mark);
    ASSERT_TRUE(markAt.has_value());
    EXPECT_GT(*markAt, *start);
    EXPECT_LE(*markAt, *rise);

    // Command3 is the clear button.
    m_harness.click(m_harness.button("Command3"));
    ASSERT_TRUE(waitFor([&] { return trace().size() == 0; }));
    // After the clear no pixel of the line colour is left.
    EXPECT_FALSE(firstColumn(rowsOf(picture(*window), TraceWidget::lineColor().rgb())));
    EXPECT_TRUE(m_harness.reports().empty());
}

TEST_F(TraceOnSimulator, closingAndReopeningShowsTheSameTraceAndItsCsvHoldsEveryReading)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    m_harness.click(m_harness.option(1));
    TraceWindow* window = openTrace();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return trace().size() >= 5; }));
    // A comma in the text checks the quoting of the commands file.
    m_harness.control<QLineEdit>("Text1")->setText(QStringLiteral("AB,12"));
    m_harness.click(m_harness.button("Command1"));
    ASSERT_TRUE(waitFor([&] { return trace().size() >= 150; }));
    window->close();
    // Ctrl+T again brings back the same window, shown once more.
    EXPECT_EQ(openTrace(), window);
    EXPECT_TRUE(window->isVisible());

    ASSERT_EQ(QApplication::activeWindow(), window);
    // The dialog a user would fill in, answered as they would.
    const QString path = folder.filePath(QStringLiteral("run.csv"));
    QTimer::singleShot(0, window, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    // Ctrl+S opens the save dialog answered above.
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Splitting on '\n' gives the header, 150 rows, and an empty piece after the final CRLF.
    ASSERT_EQ(lines.size(), 150 + 2); // header, rows, and nothing after the last CRLF
    EXPECT_EQ(lines.first(), "time,elapsed_s,hex,value,position\r");
    EXPECT_TRUE(lines.last().isEmpty());
    double elapsed = -1;
    QStringList hexColumn;
    // Skips the header and the empty last piece.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(lines[i].endsWith('\r')) << i;
        const QList<QByteArray> fields = lines[i].chopped(1).split(',');
        ASSERT_EQ(fields.size(), 5) << lines[i].toStdString();
        const TraceReading r = trace().reading(i - 1);
        EXPECT_EQ(fields[2], QByteArray(r.chars.data(), 8)) << i;
        EXPECT_EQ(fields[3].toInt(), r.value) << i;
        // The position field uses '.' whatever the locale.
        EXPECT_EQ(fields[4], formatPosition(r.value, QStringLiteral(".")).toLatin1()) << i;
        // Elapsed seconds never go backwards from row to row.
        EXPECT_GE(fields[1].toDouble(), elapsed) << i;
        elapsed = fields[1].toDouble();
        // Prepending puts the newest first, with the three-space prefix the list shows.
        hexColumn.prepend(QStringLiteral("   ") + QString::fromLatin1(fields[2]));
    }
    // The newest ten rows are what the hexadecimal list shows.
    EXPECT_EQ(hexColumn.mid(0, 10), rowTexts(m_harness.hexList()));

    // Saving run.csv also writes run-commands.csv beside it.
    QFile commands(folder.filePath(QStringLiteral("run-commands.csv")));
    ASSERT_TRUE(commands.open(QIODevice::ReadOnly));
    const QList<QByteArray> commandLines = commands.readAll().split('\n');
    // Header, the one command sent, and the empty piece after the last CRLF.
    ASSERT_EQ(commandLines.size(), 3);
    EXPECT_EQ(commandLines[0], "time,elapsed_s,sent\r");
    // The sent text is logged as "SEND AB,12", quoted because it holds a comma.
    EXPECT_TRUE(commandLines[1].endsWith(",\"SEND AB,12\"\r")) << commandLines[1].toStdString();
}

TEST_F(TraceOnSimulator, posmoveFillsTheMovesTableSelectingItShowsTheMoveAndItsCsvHoldsIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    m_harness.click(m_harness.option(1));
    TraceWindow* window = openTrace();
    ASSERT_NE(window, nullptr);
    auto* table = window->findChild<QTableView*>(QStringLiteral("Moves"));
    ASSERT_NE(table, nullptr);
    const QAbstractItemModel& moves = *table->model();
    ASSERT_TRUE(waitFor([&] { return trace().size() >= 10; }));
    m_harness.click(m_harness.button("Command7"));
    const auto cell = [&](int column) { return moves.index(0, column).data().toString(); };
    // The posmove press adds one row to the moves table.
    ASSERT_TRUE(waitFor([&] { return moves.rowCount() == 1; }));
    // The simulated drive moves 10.00 in 40 readings and stays there.
    ASSERT_TRUE(waitFor([&] { return cell(MovesTableModel::Status) == "settled"; }))
        << cell(MovesTableModel::Status).toStdString();
    EXPECT_EQ(cell(MovesTableModel::Command), QStringLiteral("posmove"));
    // The table formats the distance with the user's locale and two decimals.
    EXPECT_EQ(cell(MovesTableModel::Distance), QLocale().toString(10.0, 'f', 2));
    EXPECT_FALSE(cell(MovesTableModel::SettlingTime).isEmpty());
    auto* resolution = window->findChild<QLabel*>(QStringLiteral("Resolution"));
    ASSERT_NE(resolution, nullptr);
    EXPECT_TRUE(resolution->text().startsWith(QStringLiteral("Times good to ±")))
        << resolution->text().toStdString();

    // A band wider than the move: it never left it, so it measures as no move, until the
    // band is as it was.
    auto* bandMin = window->findChild<QDoubleSpinBox*>(QStringLiteral("BandMin"));
    ASSERT_NE(bandMin, nullptr);
    // The band as it was, to restore after.
    const double narrow = bandMin->value();
    // 20.0 is wider than the 10.00 move.
    bandMin->setValue(20.0);
    // The status is measured again at once, with no wait.
    EXPECT_EQ(cell(MovesTableModel::Status), QStringLiteral("no move"));
    bandMin->setValue(narrow);
    EXPECT_EQ(cell(MovesTableModel::Status), QStringLiteral("settled"));

    TraceWidget& shown = plot(*window);
    const auto drawn = [&](const QColor& colour) {
        return firstColumn(rowsOf(shown.grab().toImage(), colour.rgb())).has_value();
    };
    // No band is drawn while the plot follows the newest readings.
    EXPECT_FALSE(drawn(TraceWidget::bandColor()));
    // Selecting the row zooms onto the move: following stops, the view starts before the mark,
    // reaches over 0.8 s after it and spans under 3 s, all in nanoseconds.
    table->selectRow(0);
    EXPECT_FALSE(shown.following());
    const qint64 mark = trace().marks()[0].nanos;
    EXPECT_LT(shown.shownRange().from, mark);
    EXPECT_GT(shown.shownRange().to, mark + 800'000'000);
    EXPECT_LT(shown.shownRange().width(), qint64{3'000'000'000});
    EXPECT_TRUE(drawn(TraceWidget::bandColor()));
    EXPECT_TRUE(drawn(TraceWidget::levelColor()));
    // End resumes following and drops the selection, and the band with it.
    QTest::keyClick(window, Qt::Key_End);
    EXPECT_TRUE(shown.following());
    EXPECT_FALSE(table->selectionModel()->hasSelection());
    EXPECT_FALSE(drawn(TraceWidget::bandColor()));

    ASSERT_TRUE(waitFor([&] { return trace().size() >= 150; }));
    // Saving run.csv also writes run-moves.csv.
    saveAs(*window, folder.filePath(QStringLiteral("run.csv")), Qt::ControlModifier | Qt::Key_S);
    QFile file(folder.filePath(QStringLiteral("run-moves.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Header, the one move, and the empty piece after the last CRLF.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "time,elapsed_s,command,from,to,distance,dead_time_s,rise_time_s,"
                        "overshoot_pct,settling_time_s,max_gap_s,status,overlap\r");
    // From 0.00 to 10.00, a distance of 10.00.
    EXPECT_TRUE(lines[1].contains(",posmove,0.00,10.00,10.00,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(",at rest,no\r")) << lines[1].toStdString();

    // The picture carries the move in view below the plot.
    const QString picture = folder.filePath(QStringLiteral("run.png"));
    saveAs(*window, picture, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_S);
    QImage image;
    ASSERT_TRUE(image.load(picture));
    // The width is scaled from 96 to 300 dots per inch: a 960-pixel plot gives 3000.
    EXPECT_EQ(image.width(), qRound(shown.width() * 300.0 / 96));
    // Taller than the scaled plot, as the move's details are added below it.
    EXPECT_GT(image.height(), qRound(shown.height() * 300.0 / 96));
}

struct PictureCase
{
    const char* name;
    // The file name chosen in the dialog, with `filter` the name filter picked first.
    const char* file;
    const char* filter;
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class TracePicture : public TraceOnSimulator, public testing::WithParamInterface<PictureCase>
{
};

TEST_P(TracePicture, savesWhatIsVisibleAtPrintResolution)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    m_harness.click(m_harness.option(1));
    TraceWindow* window = openTrace();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return trace().size() >= 150; }));
    const QString path = folder.filePath(QString::fromLatin1(GetParam().file));
    QTimer::singleShot(0, window, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectNameFilter(QString::fromLatin1(GetParam().filter));
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    // Ctrl+Shift+S opens the picture dialog.
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (path.endsWith(QStringLiteral(".pdf"))) {
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        // The plot fills its A4 page down to the bottom margin, as poppler draws it.
        QProcess render;
        // Renders the PDF at 20 dots per inch into one image, page.png.
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                      QStringLiteral("-singlefile"), path,
                      folder.filePath(QStringLiteral("page"))});
        ASSERT_TRUE(render.waitForFinished()) << "pdftoppm (poppler-utils) did not run";
        QImage page;
        ASSERT_TRUE(page.load(folder.filePath(QStringLiteral("page.png"))));
        // The lowest row holding a pixel darker than grey level 200.
        int lowest = -1;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (qGray(page.pixel(x, y)) < 200)
                    lowest = y;
            }
        }
        // The drawing must reach below 85 % of the page height.
        EXPECT_GT(lowest, page.height() * 85 / 100) << "of " << page.height();
        return;
    }
    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes, "PNG"));
    const QSize shown = plot(*window).size();
    // Both sides are the plot's size scaled from 96 to 300 dots per inch.
    EXPECT_EQ(image.width(), qRound(shown.width() * 300.0 / 96));
    EXPECT_EQ(image.height(), qRound(shown.height() * 300.0 / 96));
    // Dots per metre times 0.0254 gives dots per inch, about 300.
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 300, 1);
    EXPECT_TRUE(firstColumn(rowsOf(image, TraceWidget::lineColor().rgb())).has_value());
}

INSTANTIATE_TEST_SUITE_P(Formats, TracePicture,
                         testing::Values(PictureCase{"Png", "trace.png", "PNG image (*.png)"},
                                         PictureCase{"Pdf", "trace.pdf", "PDF document (*.pdf)"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dravix::test
