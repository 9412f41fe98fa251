/*
 * Lays out rows of strings as aligned plain text. text first takes each column's width as its
 * widest cell over the header and every row. It then pads the first textColumns cells on the right
 * and the rest on the left, two spaces apart.
 */
#include "texttable.h"

#include <algorithm>

namespace dravix::report {

// The header is kept as row 0, so it counts towards the widths and is printed first.
TextTable::TextTable(QStringList header, qsizetype textColumns)
    : m_rows{std::move(header)}, m_textColumns(textColumns)
{
}

void TextTable::addRow(QStringList cells)
{
    m_rows.append(std::move(cells));
}

QString TextTable::text(const QString& indent) const
{
    QList<qsizetype> widths;
    for (const QStringList& row : m_rows)
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Rows may differ in length: a column gets a width once any row reaches it, and a
            // short row simply ends early.
            if (widths.size() <= c)
                widths.append(0);
            widths[c] = std::max(widths[c], row.at(c).size());
        }
    QString text;
    for (const QStringList& row : m_rows) {
        QString line = indent;
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                line += QStringLiteral("  ");
            line += c < m_textColumns ? row.at(c).leftJustified(widths.at(c))
                                      : row.at(c).rightJustified(widths.at(c));
        }
        // Trailing spaces from a padded last cell, or an empty one, are cut, so no line ends in
        // blanks.
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + u'\n';
    }
    return text;
}

} // namespace dravix::report
