/*
 * Builds a top-level window that pairs the live trace widget with a table of moves taken from the
 * same TraceModel, plus menus and toolbars to pick the span, follow the newest readings, tune the
 * move analysis and save. Choosing a table row tells the widget which move to draw and shows that
 * move's span; returning to following clears the choice. The analysis spin boxes hand all three
 * values back to the model at each change. Saving a CSV confirms the companion commands and moves
 * files first, and saving a picture renders the widget's current view through paintTrace, with a
 * moves table below, onto a PDF page or a 300 dpi PNG.
 */
#include "tracewindow.h"

#include "movestabledrawing.h"
#include "movestablemodel.h"
#include "tracecsv.h"
#include "tracemodel.h"
#include "tracewidget.h"

#include <QActionGroup>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <utility>

namespace dravix {
namespace {
// Print resolution for pictures.
constexpr int kPrintDpi = 300;
// The logical pixels per inch the drawing code's sizes assume; 300 / 96 gives the 3.125 scale used
// for both picture formats.
constexpr double kScreenDpi = 96;
// QImage stores resolution per metre: 300 dpi × 39.37 is about 11811 dots a metre.
constexpr double kInchesPerMeter = 1 / 0.0254;
// A PDF page gives the moves table at most this share of its height.
constexpr double kPdfTableShare = 0.45;
// A PNG grows by at most this many rows of moves; a last line counts the rest.
constexpr std::size_t kPictureRows = 40;
} // namespace

// Qt::Window makes it a separate top-level window even though it has a parent.
TraceWindow::TraceWindow(TraceModel& trace, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_trace(trace)
{
    setObjectName(QStringLiteral("TraceWindow"));
    auto* splitter = new QSplitter(Qt::Vertical, this);
    m_widget = new TraceWidget(trace, splitter);
    m_widget->setObjectName(QStringLiteral("Trace"));
    // The model is parented to the window, so it lives as long as the table that shows it.
    m_moves = new MovesTableModel(trace, this);
    m_table = new QTableView(splitter);
    m_table->setObjectName(QStringLiteral("Moves"));
    m_table->setModel(m_moves);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time: showSelectedMove reads only the first selected row.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Bold titles for the chosen row would outgrow their columns.
    m_table->horizontalHeader()->setHighlightSections(false);
    // Widths are set once here, not refitted as rows arrive.
    fitColumns();
    connect(m_moves, &QAbstractItemModel::rowsInserted, m_table, [this] {
        // The newest move in sight, unless one is being looked at.
        if (!m_table->selectionModel()->hasSelection())
            m_table->scrollToBottom();
    });
    splitter->addWidget(m_widget);
    splitter->addWidget(m_table);
    // Extra height goes three parts to the plot and one to the table; neither pane can be dragged
    // shut.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);
    resize(900, 640);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* saveCsv =
        file->addAction(QStringLiteral("Save as &CSV…"), this, &TraceWindow::saveCsv);
    saveCsv->setObjectName(QStringLiteral("SaveCsv"));
    saveCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* savePicture =
        file->addAction(QStringLiteral("Save &picture…"), this, &TraceWindow::savePicture);
    savePicture->setObjectName(QStringLiteral("SavePicture"));
    savePicture->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    QAction* close = file->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    // Disabled until followingChanged reports that the view has stopped following.
    m_follow = view->addAction(QStringLiteral("&Follow"), m_widget, &TraceWidget::follow);
    m_follow->setShortcut(QKeySequence(Qt::Key_End));
    m_follow->setEnabled(false);
    view->addSeparator();
    auto* spans = new QActionGroup(this);
    const std::array<std::pair<const char*, TraceView::Span>, 4> choices{{
        {"Last 10 s", TraceView::Span::Last10s},
        {"Last minute", TraceView::Span::Last1min},
        {"Last 10 min", TraceView::Span::Last10min},
        {"Whole run", TraceView::Span::WholeRun},
    }};
    QToolBar* bar = addToolBar(QStringLiteral("Trace"));
    bar->setMovable(false);
    bar->addAction(m_follow);
    for (const auto& [caption, span] : choices) {
        QAction* action = view->addAction(QString::fromLatin1(caption));
        action->setCheckable(true);
        // A QActionGroup is exclusive by default, so checking one span unchecks the others; only
        // the minute span starts checked.
        action->setChecked(span == TraceView::Span::Last1min);
        spans->addAction(action);
        bar->addAction(action);
        // The span is copied by an init-capture because a structured binding cannot be captured
        // directly before C++20.
        connect(action, &QAction::triggered, m_widget,
                [this, span = span] { m_widget->setSpan(span); });
    }
    bar->addSeparator();
    bar->addAction(saveCsv);
    bar->addAction(savePicture);
    // A row of its own: beside the view's buttons it runs off a window of the default width.
    addToolBarBreak();
    // The analysis settings go on the second toolbar row made by the break above.
    addSettings(addToolBar(QStringLiteral("Moves")));
    // The keys work wherever the focus is in this window, menu bar shown or not.
    addActions({saveCsv, savePicture, m_follow, close});

    m_pointer = new QLabel(this);
    // The pointer reading stretches over the free width; the resolution note stays at the right as
    // a permanent widget.
    statusBar()->addWidget(m_pointer, 1);
    connect(m_widget, &TraceWidget::pointerReading, m_pointer, &QLabel::setText);
    m_resolution = new QLabel(this);
    m_resolution->setObjectName(QStringLiteral("Resolution"));
    statusBar()->addPermanentWidget(m_resolution);
    // The resolution note is rebuilt from the largest gap every time the moves model refreshes.
    connect(m_moves, &MovesTableModel::refreshed, m_resolution, [this] {
        m_resolution->setText(MovesTableModel::resolutionNote(m_moves->largestGapNanos()));
    });
    connect(m_widget, &TraceWidget::followingChanged, m_follow, [this](bool following) {
        m_follow->setEnabled(!following);
        // Following leaves the move shown; choosing it again shows it again.
        if (following)
            m_table->clearSelection();
    });
    // selectionChanged does not fire when the chosen row is clicked again, so clicked is connected
    // as well.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TraceWindow::showSelectedMove);
    // A click on the row already chosen shows its move again after a zoom or pan.
    connect(m_table, &QTableView::clicked, this, &TraceWindow::showSelectedMove);
    // A new trace may come from another port, so the title is rebuilt at each start.
    connect(&m_trace, &TraceModel::traceStarted, this, &TraceWindow::updateTitle);
    updateTitle();
}

// The ten sample strings must follow the model's column order, one per column.
void TraceWindow::fitColumns()
{
    // Wide enough for the widest value a column can take, once: fitting to the rows would
    // measure every row at each refresh, and the open row's numbers grow as it moves.
    const std::array<QString, MovesTableModel::ColumnCount> widest{
        QStringLiteral("0000.000"),   QStringLiteral("SEND AB12"), QStringLiteral("-00000.00"),
        QStringLiteral("-00000.00"),  QStringLiteral("-00000.00"), QStringLiteral("00.000"),
        QStringLiteral("00.000"),     QStringLiteral("000.0"),     QStringLiteral("00.000"),
        QStringLiteral("interrupted")};
    const QFontMetrics metrics(m_table->font());
    // One digit's width plus 4 px of room beside the text.
    const int padding = metrics.horizontalAdvance(QLatin1Char('0')) + 4;
    for (int c = 0; c < MovesTableModel::ColumnCount; ++c)
        m_table->setColumnWidth(
            c, padding + std::max(metrics.horizontalAdvance(MovesTableModel::columnTitle(c)),
                                  metrics.horizontalAdvance(widest[std::size_t(c)])));
}

void TraceWindow::addSettings(QToolBar* bar)
{
    // How moves are judged, for this run only: the program keeps no settings.
    bar->setMovable(false);
    // The boxes start at the model's current settings.
    const AnalysisSettings defaults = m_trace.moves().settings();
    const auto add = [&](const char* name, const char* caption, const char* tip, double value,
                         AnalysisSettings::Range range, double step, int decimals,
                         const char* suffix) {
        auto* label = new QLabel(QString::fromLatin1(caption), bar);
        auto* box = new QDoubleSpinBox(bar);
        box->setObjectName(QString::fromLatin1(name));
        // The range is set before the value; a QDoubleSpinBox clamps to its default range of 0 to
        // 99.99, which would cut larger starting values.
        box->setRange(range.low, range.high);
        box->setSingleStep(step);
        box->setDecimals(decimals);
        box->setSuffix(QString::fromLatin1(suffix));
        box->setValue(value);
        box->setToolTip(QString::fromLatin1(tip));
        // Measured again once a value is complete, not at each key.
        box->setKeyboardTracking(false);
        label->setBuddy(box);
        bar->addWidget(label);
        bar->addWidget(box);
        // Any box's change sends all three values together through applySettings.
        connect(box, &QDoubleSpinBox::valueChanged, this, &TraceWindow::applySettings);
        return box;
    };
    m_bandPercent = add("BandPercent", " Band ",
                        "The band around the final position, as a share of the move's distance",
                        defaults.bandPercent, AnalysisSettings::kBandPercentRange, 0.5, 1, " %");
    m_bandMin = add("BandMin", " at least ", "The band's least half-width, in position units",
                    defaults.bandMin, AnalysisSettings::kBandMinRange, 0.01, 2, "");
    m_dwell = add("Dwell", " Dwell ", "How long a move must stay in its band to count as settled",
                  defaults.dwellSeconds, AnalysisSettings::kDwellSecondsRange, 0.05, 2, " s");
}

void TraceWindow::applySettings()
{
    // The values go in the order bandPercent, bandMin, dwellSeconds, the same fields the defaults
    // were read from.
    m_trace.setAnalysisSettings({m_bandPercent->value(), m_bandMin->value(), m_dwell->value()});
}

void TraceWindow::showSelectedMove()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // No row chosen: the widget stops drawing a move.
    if (rows.isEmpty()) {
        m_widget->setSelectedMove(std::nullopt);
        return;
    }
    const int row = rows.constFirst().row();
    m_widget->setSelectedMove(static_cast<std::size_t>(row));
    // showRange stops following, so Follow becomes enabled, and shows the span moveSpan gives for
    // this move and the current dwell time.
    m_widget->showRange(moveSpan(m_moves->move(row), m_trace.moves().settings().dwellSeconds));
}

// Copies of the moves whose command mark lies in the shown range, ends included; a move marked
// before the range is left out even if it lasts into it.
std::vector<Move> TraceWindow::movesInView() const
{
    const TimeRange shown = m_widget->shownRange();
    std::vector<Move> moves;
    for (int row = 0; row < m_moves->rowCount(); ++row) {
        const Move& move = m_moves->move(row);
        if (move.markNanos >= shown.from && move.markNanos <= shown.to)
            moves.push_back(move);
    }
    return moves;
}

void TraceWindow::updateTitle()
{
    const QString title = QStringLiteral("Position trace");
    // The source is appended only when the model names one.
    setWindowTitle(m_trace.source().isEmpty()
                       ? title
                       : QStringLiteral("%1 — %2").arg(title, m_trace.source()));
}

QString TraceWindow::suggestedName(const QString& suffix) const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Named from the run's start with a yyyyMMdd-HHmmss stamp, so saved files sort by when their
    // run began, in the documents folder.
    const QString name =
        QStringLiteral("trace-%1.%2")
            .arg(m_trace.startWallTime().toString(QStringLiteral("yyyyMMdd-HHmmss")), suffix);
    return QDir(folder).filePath(name);
}

// True when nothing exists at the path or the user agrees to replace it; any other answer keeps
// the file.
bool TraceWindow::mayReplace(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    return QMessageBox::question(this, QStringLiteral("Save as CSV"),
                                 QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                     .arg(QDir::toNativeSeparators(path))) == QMessageBox::Yes;
}

void TraceWindow::saveCsv()
{
    QFileDialog dialog(this, QStringLiteral("Save trace as CSV"),
                       suggestedName(QStringLiteral("csv")), QStringLiteral("CSV files (*.csv)"));
    dialog.setObjectName(QStringLiteral("SaveCsvDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The companion files are checked here because the save dialog only asks about the path it
    // returns; refusing the first stops before asking about the second.
    if (!mayReplace(commandsPathFor(path)) || !mayReplace(movesPathFor(path)))
        return;
    // An empty string means the save succeeded; otherwise it is shown to the user.
    if (const QString error = saveTraceCsv(m_trace, path); !error.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Save as CSV"),
                             QStringLiteral("The trace was not saved.\n%1").arg(error));
}

void TraceWindow::savePicture()
{
    const QString png = QStringLiteral("PNG image (*.png)");
    const QString pdf = QStringLiteral("PDF document (*.pdf)");
    QFileDialog dialog(this, QStringLiteral("Save trace picture"),
                       suggestedName(QStringLiteral("png")), png + QStringLiteral(";;") + pdf);
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // Switching the file type switches the suffix added to a name typed without one.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        dialog.setDefaultSuffix(filter == pdf ? QStringLiteral("pdf") : QStringLiteral("png"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // What is on screen now, the view frozen for the moment of drawing, and the moves in it.
    const std::vector<Move> moves = movesInView();
    const int tableHeight =
        moves.empty() ? 0 : movesTableHeight(std::min(moves.size(), kPictureRows), font());
    bool saved = false;
    // Only a pdf suffix, in any case, makes a PDF; every other name is written as PNG.
    if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        QPdfWriter writer(path);
        writer.setResolution(kPrintDpi);
        writer.setTitle(windowTitle());
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        QPainter painter;
        // If begin fails, saved stays false and the warning below is shown.
        if (painter.begin(&writer)) {
            // The whole page in screen pixels, so text keeps the screen's size: the plot
            // above, the moves below.
            const double scale = kPrintDpi / kScreenDpi;
            // At 300 dpi one logical unit becomes 3.125 device dots, so text and lines keep their
            // screen size on paper.
            painter.scale(scale, scale);
            // The page in logical pixels: A4 landscape less 10 mm margins is about 3271 × 2244
            // dots at 300 dpi, roughly 1046 × 718 after dividing by the scale.
            const QRect page(0, 0, static_cast<int>(writer.width() / scale),
                             static_cast<int>(writer.height() / scale));
            const int table =
                std::min(tableHeight, static_cast<int>(page.height() * kPdfTableShare));
            m_widget->paintTrace(painter, page.adjusted(0, 0, 0, -table), false);
            if (table > 0)
                drawMovesTable(painter, page.adjusted(0, page.height() - table, 0, 0), moves,
                               font());
            // end reports whether the PDF was written.
            saved = painter.end();
        }
    } else {
        const double scale = kPrintDpi / kScreenDpi;
        // The PNG plot keeps the widget's on-screen size, so its layout matches the window.
        const QRect plot(QPoint(0, 0), m_widget->size());
        // Device pixels are the logical size times 3.125: an 800 × 400 plot with a 200 px table
        // gives 2500 × 1875; the pixel ratio below lets the painter work in logical pixels.
        QImage image(QSize(plot.width(), plot.height() + tableHeight) * scale,
                     QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        // Stored so image viewers report the picture as 300 dpi.
        image.setDotsPerMeterX(static_cast<int>(kPrintDpi * kInchesPerMeter));
        image.setDotsPerMeterY(static_cast<int>(kPrintDpi * kInchesPerMeter));
        // Filled first because drawMovesTable paints no background of its own under the table.
        image.fill(Qt::white);
        {
            // Scoped so the painter has finished with the image before it is saved.
            QPainter painter(&image);
            m_widget->paintTrace(painter, plot, false);
            if (tableHeight > 0)
                drawMovesTable(painter, QRect(0, plot.bottom() + 1, plot.width(), tableHeight),
                               moves, font());
        }
        // save returns false when the file could not be written, which leads to the warning.
        saved = image.save(path, "PNG");
    }
    if (!saved)
        QMessageBox::warning(
            this, QStringLiteral("Save picture"),
            QStringLiteral("The picture was not saved to %1.").arg(QDir::toNativeSeparators(path)));
}

} // namespace dravix
