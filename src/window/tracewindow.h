#pragma once

#include "move.h"

#include <QMainWindow>

#include <vector>

class QAction;
class QDoubleSpinBox;
class QLabel;
class QTableView;
class QToolBar;

namespace dravix {

class MovesTableModel;
class TraceModel;
class TraceWidget;

// The position trace in a window of its own beside the terminal, with the table of its moves
// and its saving: closing it only hides it, so opening it again shows the same trace.
class TraceWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TraceWindow(TraceModel& trace, QWidget* parent = nullptr);

    // Each asks for a file first; nothing is written unasked.
    void saveCsv();
    void savePicture();

private:
    void updateTitle();
    void fitColumns();
    void addSettings(QToolBar* bar);
    void applySettings();
    void showSelectedMove();
    // The moves whose commands went out in the range shown.
    [[nodiscard]] std::vector<Move> movesInView() const;
    [[nodiscard]] QString suggestedName(const QString& suffix) const;
    // The dialog's own question covers the file chosen; this one the file beside it.
    [[nodiscard]] bool mayReplace(const QString& path);

    TraceModel& m_trace;
    TraceWidget* m_widget = nullptr;
    QAction* m_follow = nullptr;
    QLabel* m_pointer = nullptr;
    QLabel* m_resolution = nullptr;
    MovesTableModel* m_moves = nullptr;
    QTableView* m_table = nullptr;
    QDoubleSpinBox* m_bandPercent = nullptr;
    QDoubleSpinBox* m_bandMin = nullptr;
    QDoubleSpinBox* m_dwell = nullptr;
};

} // namespace dravix
