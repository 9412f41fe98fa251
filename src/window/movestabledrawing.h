#pragma once

#include "move.h"

#include <QFont>
#include <QRect>

#include <vector>

class QPainter;

namespace dravix {

// The height a picture's moves table of `rows` moves takes: a header, the rows and the note
// on how exact the times are.
[[nodiscard]] int movesTableHeight(std::size_t rows, const QFont& base);

// The moves table in a picture: the window's columns and cells, as many rows as fit in
// `area` (a last line counts the rest), and how exact the times are.
void drawMovesTable(QPainter& painter, const QRect& area, const std::vector<Move>& moves,
                    const QFont& base);

} // namespace dravix
