/*
 * Gives each move status its word for files and the table.
 */
#include "move.h"

namespace dravix {

QString statusName(MoveStatus status)
{
    switch (status) {
    case MoveStatus::AtRest:
        return QStringLiteral("at rest");
    case MoveStatus::Settled:
        return QStringLiteral("settled");
    case MoveStatus::Moving:
        return QStringLiteral("moving");
    case MoveStatus::Interrupted:
        return QStringLiteral("interrupted");
    case MoveStatus::NoMove:
        break;
    }
    // NoMove breaks out of the switch to reach this return, as would any value the cases do not
    // list.
    return QStringLiteral("no move");
}

} // namespace dravix
