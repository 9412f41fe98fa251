/*
 * Shows a trace's analysed moves as table rows, kept as a copy in m_rows and taken from the
 * TraceModel. Each changed signal only starts a single-shot timer, so a burst of readings costs
 * one refresh per kRefreshMs. A refresh takes the last row again and appends any new ones; a
 * remeasure takes every row again at once, and a new trace empties the table. Each of these ends
 * by emitting refreshed().
 */
#include "movestablemodel.h"

#include "quantity.h"
#include "tracemodel.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace dravix {
namespace {

[[nodiscard]] QString number(const QLocale& locale, const std::optional<double>& value,
                             int decimals)
{
    // A value the move never reached gives an empty cell.
    return value ? locale.toString(*value, 'f', decimals) : QString();
}
} // namespace

MovesTableModel::MovesTableModel(const TraceModel& trace, QObject* parent)
    : QAbstractTableModel(parent), m_trace(trace)
{
    // Single-shot and started only while idle, so a steady stream of changes still refreshes once
    // per interval rather than being put off.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &MovesTableModel::refresh);
    connect(&m_trace, &TraceModel::changed, this, &MovesTableModel::scheduleRefresh);
    // New settings can change every move, so every row is taken again now, and any pending refresh
    // is dropped.
    connect(&m_trace, &TraceModel::movesRemeasured, this, [this] {
        m_timer.stop();
        takeFrom(0);
    });
    // A new trace empties the table with a reset and drops any pending refresh.
    connect(&m_trace, &TraceModel::traceStarted, this, [this] {
        m_timer.stop();
        beginResetModel();
        m_rows.clear();
        endResetModel();
        Q_EMIT refreshed();
    });
    // Filled at once from whatever the trace already holds.
    takeFrom(0);
}

int MovesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int MovesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MovesTableModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give no data rather than failing in move().
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Move& m = move(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Display uses the default locale; the static cellText takes a locale from its caller.
        return cellText(m, index.column(), QLocale());
    case Qt::TextAlignmentRole:
        return index.column() == Command || index.column() == Status
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        // Each cell's tooltip gives its own row's gap, and is empty when that gap is 0 or less.
        return resolutionNote(m.maxGapNanos);
    default:
        return {};
    }
}

QVariant MovesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

const Move& MovesTableModel::move(int row) const
{
    return m_rows.at(static_cast<std::size_t>(row));
}

qint64 MovesTableModel::largestGapNanos() const
{
    qint64 gap = 0;
    for (const Move& m : m_rows)
        gap = std::max(gap, m.maxGapNanos);
    return gap;
}

QString MovesTableModel::cellText(const Move& move, int column, const QLocale& locale)
{
    // Columns from To on map to kQuantities by offset: column To + 2 shows kQuantities[2].
    if (column >= To && column < To + int(kQuantities.size())) {
        const QuantityText& quantity = kQuantities.at(std::size_t(column - To));
        return number(locale, valueOf(move, quantity.quantity), quantity.decimals);
    }
    switch (column) {
    case Time:
        // Nanoseconds since the trace began, shown as seconds.
        return locale.toString(double(move.markNanos) / kNanosPerSecond, 'f', kTimeDecimals);
    case Command:
        return move.command;
    case From:
        return number(locale, move.from, kPositionDecimals);
    case Status:
        // An overlap's start was taken while the drive moved: its row says so.
        return move.overlap ? statusName(move.status) + QStringLiteral(", overlap")
                            : statusName(move.status);
    default:
        return {};
    }
}

QString MovesTableModel::columnTitle(int column)
{
    if (column >= To && column < To + int(kQuantities.size()))
        return quantityTitle(kQuantities.at(std::size_t(column - To)).quantity);
    switch (column) {
    case Time:
        return QStringLiteral("Time (s)");
    case Command:
        return QStringLiteral("Command");
    case From:
        return QStringLiteral("From");
    case Status:
        return QStringLiteral("Status");
    default:
        return {};
    }
}

QString MovesTableModel::resolutionNote(qint64 gapNanos)
{
    if (gapNanos <= 0)
        return {};
    // Rounded to whole milliseconds: a gap of 16,400,000 ns gives llround(16.4) = 16, shown as
    // "±16 ms".
    return QStringLiteral("Times good to ±%1 ms (largest gap between readings)")
        .arg(std::llround(double(gapNanos) / kNanosPerMilli));
}

void MovesTableModel::scheduleRefresh()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void MovesTableModel::refresh()
{
    // Stopped so that a direct call is not followed shortly after by a timed refresh that has
    // nothing new to take.
    m_timer.stop();
    // Every row but the newest is closed and stays as it is; the newest may have closed
    // since, and new ones follow it.
    takeFrom(m_rows.empty() ? 0 : m_rows.size() - 1);
}

void MovesTableModel::takeFrom(std::size_t first)
{
    const MoveAnalysis& moves = m_trace.moves();
    const std::size_t count = moves.size();
    // The trace now has fewer moves than are shown, so rows cannot be updated in place: the whole
    // table is taken again with a reset.
    if (count < m_rows.size()) {
        beginResetModel();
        m_rows = moves.moves();
        endResetModel();
        Q_EMIT refreshed();
        return;
    }
    const std::size_t kept = m_rows.size();
    // Rows from first up to the last kept one are copied again and reported as a single changed
    // range; nothing happens here when first is at or past the end.
    if (first < kept) {
        for (std::size_t i = first; i < kept; ++i)
            m_rows[i] = moves.move(i);
        Q_EMIT dataChanged(index(static_cast<int>(first), 0),
                           index(static_cast<int>(kept) - 1, ColumnCount - 1));
    }
    // Moves the table has not shown yet are appended as one insertion.
    if (count > kept) {
        beginInsertRows({}, static_cast<int>(kept), static_cast<int>(count) - 1);
        for (std::size_t i = kept; i < count; ++i)
            m_rows.push_back(moves.move(i));
        endInsertRows();
    }
    // Emitted even when no row changed.
    Q_EMIT refreshed();
}

} // namespace dravix
