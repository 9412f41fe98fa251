#pragma once

#include "move.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QTimer>

#include <vector>

namespace dravix {

class TraceModel;

// A trace's moves as a table, one row per command, brought up to date a few times a second:
// while readings come only the newest row changes, so only it is reported changed.
class MovesTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    // To up to SettlingTime are the move quantities, in their table's order.
    enum Column {
        Time,
        Command,
        From,
        To,
        Distance,
        DeadTime,
        RiseTime,
        Overshoot,
        SettlingTime,
        Status,
        ColumnCount
    };
    // Five times a second: the table is read, not watched like the plot.
    static constexpr int kRefreshMs = 200;

    explicit MovesTableModel(const TraceModel& trace, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

    // The move of `row` as the table shows it.
    [[nodiscard]] const Move& move(int row) const;
    // The largest gap between two readings of any move shown, 0 while there is none: the
    // times are good to about this.
    [[nodiscard]] qint64 largestGapNanos() const;

    // A cell as shown: numbers in `locale` with the decimals they have meaning to, empty
    // where the move did not get that far.
    [[nodiscard]] static QString cellText(const Move& move, int column, const QLocale& locale);
    [[nodiscard]] static QString columnTitle(int column);
    // "times good to ±16 ms (largest gap between readings)", or empty without moves.
    [[nodiscard]] static QString resolutionNote(qint64 gapNanos);

    // Takes the trace's moves now rather than at the next refresh.
    void refresh();

Q_SIGNALS:
    // The rows were brought up to date.
    void refreshed();

private:
    void scheduleRefresh();
    // Takes every row from `first` on again, reporting them changed or inserted.
    void takeFrom(std::size_t first);

    const TraceModel& m_trace;
    std::vector<Move> m_rows;
    QTimer m_timer;
};

} // namespace dravix
