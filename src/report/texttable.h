#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace dravix::report {

// A plain-text table with aligned columns: the first `textColumns` to the left, the rest,
// figures, to the right.
class TextTable final
{
public:
    TextTable(QStringList header, qsizetype textColumns);
    void addRow(QStringList cells);
    [[nodiscard]] QString text(const QString& indent = {}) const;

private:
    QList<QStringList> m_rows;
    qsizetype m_textColumns;
};

} // namespace dravix::report
