/*
 * Builds commands of three kinds (a typed text, the positive move pair and the negative move
 * pair), reads a written name or typed text into a command or a refusal message, and renders each
 * command as a label, the strings put on the port and a report line. parse tries the two move
 * names first, so a plan's "posmove" becomes a move pair, while parseText skips that check and
 * keeps the same spelling as text. Move pairs carry an empty text; their wire parts come from the
 * fixed arrays in movecommands.h.
 */
#include "command.h"

#include "commandrules.h"
#include "movecommands.h"

#include <algorithm>

namespace dravix {
namespace {

constexpr QStringView kPosMoveName = u"posmove";
constexpr QStringView kNegMoveName = u"negmov";

// fromLatin1 maps each byte to one character, so a part keeps its string_view's length; the size
// is passed because a string_view need not end in a null.
[[nodiscard]] QStringList texts(const std::array<std::string_view, 2>& pair)
{
    QStringList parts;
    for (const std::string_view part : pair)
        parts.append(QString::fromLatin1(part.data(), qsizetype(part.size())));
    return parts;
}

} // namespace

Command Command::text(QString typed)
{
    return {Kind::Text, std::move(typed)};
}

Command Command::posMove()
{
    return {Kind::PosMove, {}};
}

Command Command::negMove()
{
    return {Kind::NegMove, {}};
}

std::optional<Command> Command::move(QStringView name)
{
    if (name == kPosMoveName)
        return posMove();
    if (name == kNegMoveName)
        return negMove();
    return std::nullopt;
}

// The match is exact and case-sensitive: "posmove" is a move pair, but "Posmove" goes on to
// parseText and is checked as text.
CommandReading Command::parse(const QString& written, const QString& subject)
{
    if (std::optional<Command> pair = move(written))
        return {std::move(pair), {}};
    return parseText(written, subject);
}

CommandReading Command::parseText(const QString& typed, const QString& subject)
{
    // The checks run in order (empty, too long, refused characters) and only the first failure is
    // reported; with subject "send in [[step]] 2" and an empty text the error reads "send in
    // [[step]] 2 needs at least one character".
    const auto refused = [](QString why) { return CommandReading{std::nullopt, std::move(why)}; };
    if (typed.isEmpty())
        return refused(QStringLiteral("%1 needs at least one character").arg(subject));
    if (typed.size() > kCommandMaxLength)
        return refused(QStringLiteral("%1 takes at most %2 characters, not %3")
                           .arg(subject)
                           .arg(kCommandMaxLength)
                           .arg(typed.size()));
    // What the terminal's command box never lets in, SEND never sends.
    if (std::any_of(typed.cbegin(), typed.cend(), isRefusedInCommand))
        return refused(
            QStringLiteral("%1 takes no control characters or line breaks").arg(subject));
    return {text(typed), {}};
}

// A text leaves the switch and is labelled with SEND and its text, so "AB12" becomes "SEND AB12".
QString Command::name() const
{
    switch (m_kind) {
    case Kind::PosMove:
        return kPosMoveName.toString();
    case Kind::NegMove:
        return kNegMoveName.toString();
    case Kind::Text:
        break;
    }
    return QStringLiteral("SEND ") + m_text;
}

QStringList Command::wire() const
{
    switch (m_kind) {
    case Kind::PosMove:
        return texts(kPosMoveCommands);
    case Kind::NegMove:
        return texts(kNegMoveCommands);
    case Kind::Text:
        break;
    }
    return {m_text};
}

// A text is shown quoted on its own; a move pair shows its name and its parts joined, as "posmove:
// UC030002 then US030002".
QString Command::wireText() const
{
    if (isText())
        return QStringLiteral("'%1'").arg(m_text);
    return name() + QStringLiteral(": ") + wire().join(QStringLiteral(" then "));
}

} // namespace dravix
