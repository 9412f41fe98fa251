/*
 * Lays out and paints a table of moves onto any QPainter and reports how tall such a table is, so
 * a caller can reserve the room with movesTableHeight and fill it with drawMovesTable. Both
 * functions use the same fixed-pixel font and count the same three extra lines, so a height asked
 * for a number of rows gives room for that many rows. Column titles and cell texts come from
 * MovesTableModel, so the picture reads like the window's table. Each column is as wide as its
 * widest text plus padding, and all columns shrink together when the area is narrower than their
 * sum.
 */
#include "movestabledrawing.h"

#include "movestablemodel.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace dravix {
namespace {
// The trace's own size, so the table reads as part of the same picture.
constexpr int kFontPixels = 12;
constexpr int kCellPadding = 12;
// Header, the note, and a line between the plot and the table.
constexpr int kExtraLines = 3;
constexpr int kRuleGap = 3;

const QColor kTextColor(48, 48, 48);
const QColor kRuleColor(192, 192, 192);

[[nodiscard]] QFont tableFont(const QFont& base)
{
    QFont font(base);
    font.setPixelSize(kFontPixels);
    return font;
}

[[nodiscard]] bool rightAligned(int column)
{
    return column != MovesTableModel::Command && column != MovesTableModel::Status;
}
} // namespace

int movesTableHeight(std::size_t rows, const QFont& base)
{
    const QFontMetrics metrics(tableFont(base));
    // Rows plus the three extra lines, then the rule gap and a descent so the note's lowest
    // strokes are not cut; with 5 rows and a 15 px line that is 8 × 15 + 3 + descent.
    return (static_cast<int>(rows) + kExtraLines) * metrics.height() + kRuleGap + metrics.descent();
}

void drawMovesTable(QPainter& painter, const QRect& area, const std::vector<Move>& moves,
                    const QFont& base)
{
    const QFont font = tableFont(base);
    const QFontMetrics metrics(font);
    const QLocale locale;
    const int line = metrics.height();
    // Whole lines between the header and the note; the last one counts the rest when not
    // all fit.
    const int lines = std::max(0, area.height() / line - kExtraLines);
    const auto fits = static_cast<std::size_t>(lines);
    // All moves when they fit, otherwise one row fewer to leave a line for the count: 150 px at 15
    // px a line fits 7, so 20 moves show 6 and a line for the other 14.
    const std::size_t shown = moves.size() <= fits ? moves.size() : (fits > 0 ? fits - 1 : 0);

    // One list per column: its title first, then one text per shown row.
    std::vector<std::vector<QString>> cells(MovesTableModel::ColumnCount);
    std::vector<int> widths(MovesTableModel::ColumnCount);
    for (int c = 0; c < MovesTableModel::ColumnCount; ++c) {
        auto& column = cells[static_cast<std::size_t>(c)];
        column.push_back(MovesTableModel::columnTitle(c));
        for (std::size_t r = 0; r < shown; ++r)
            column.push_back(MovesTableModel::cellText(moves[r], c, locale));
        int width = 0;
        for (const QString& text : column)
            width = std::max(width, metrics.horizontalAdvance(text));
        // Half the padding goes on each side of the text, as the cell rectangles below take it
        // off.
        widths[static_cast<std::size_t>(c)] = width + kCellPadding;
    }
    // Squeeze example: columns summing to 600 px in a 480 px area get a factor of 0.8, padding
    // included.
    int total = 0;
    for (const int width : widths)
        total += width;
    // Narrower than the table needs: the columns share what there is.
    const double squeeze = total > area.width() ? double(area.width()) / total : 1.0;

    // Saved and restored so the font, pens and clip set here do not leak into the caller's later
    // drawing.
    painter.save();
    painter.setFont(font);
    // Clipped so rows or the note that do not fit stay out of whatever is drawn around the area.
    painter.setClipRect(area);
    // One blank line above the header; the rule sits under the header, one line further down.
    const int top = area.top() + line;
    painter.setPen(QPen(kRuleColor, 1));
    painter.drawLine(area.left(), top + line, area.right(), top + line);
    painter.setPen(QPen(kTextColor, 1));
    double x = area.left();
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const double width = widths[c] * squeeze;
        const auto& column = cells[c];
        for (std::size_t r = 0; r < column.size(); ++r) {
            // The rows a little below the header's rule.
            const QRectF cell(x + kCellPadding / 2.0 * squeeze,
                              top + double(r) * line + (r > 0 ? kRuleGap : 0),
                              width - kCellPadding * squeeze, line);
            // Command and status texts read from the left; the numeric columns are right-aligned
            // so their digits line up.
            const Qt::Alignment align =
                (rightAligned(static_cast<int>(c)) ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter;
            painter.drawText(cell, static_cast<int>(align), column[r]);
        }
        x += width;
    }
    // Just below the last shown row: the header line, the shown rows, and the gap under the rule.
    int y = top + static_cast<int>(shown + 1) * line + kRuleGap;
    if (shown < moves.size()) {
        painter.drawText(QRect(area.left(), y, area.width(), line),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("… and %1 more moves").arg(moves.size() - shown));
        y += line;
    }
    // The note covers every move passed in, not only the rows shown, by taking the largest gap
    // among them.
    qint64 gap = 0;
    for (const Move& move : moves)
        gap = std::max(gap, move.maxGapNanos);
    painter.drawText(QRect(area.left(), y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     MovesTableModel::resolutionNote(gap));
    painter.restore();
}

} // namespace dravix
