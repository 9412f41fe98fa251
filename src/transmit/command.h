#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>

namespace dravix {

struct CommandReading;

// One command for the drive, as the window, dravix-log and dravix-test send it: a move pair or
// a text as SEND sends it. It names itself for labels and reports and says what goes out.
class Command final
{
public:
    // A text as SEND sends it, taken as it is: the command box keeps to the rules itself.
    [[nodiscard]] static Command text(QString typed);
    [[nodiscard]] static Command posMove();
    [[nodiscard]] static Command negMove();
    // "posmove" or "negmov": a move pair by its name.
    [[nodiscard]] static std::optional<Command> move(QStringView name);
    // What a plan writes: a move pair's name, or a text the command box would hold. A refusal
    // says why of `subject`, the value as the writer knows it ("send in [[step]] 2").
    [[nodiscard]] static CommandReading parse(const QString& written, const QString& subject);
    // A text the command box would hold, even one spelt like a move (dravix-log's --send).
    [[nodiscard]] static CommandReading parseText(const QString& typed, const QString& subject);

    // SEND's text, which drops what an earlier SEND has not yet transmitted; not a move pair.
    [[nodiscard]] bool isText() const { return m_kind == Kind::Text; }
    // How the trace, the moves table and the files label it: posmove, negmov, SEND AB12.
    [[nodiscard]] QString name() const;
    // The parts put on the port back to back; the port sends one byte per character.
    [[nodiscard]] QStringList wire() const;
    // For a report: "posmove: UC030002 then US030002", or 'AB12'.
    [[nodiscard]] QString wireText() const;

    friend bool operator==(const Command&, const Command&) = default;

private:
    enum class Kind { Text, PosMove, NegMove };
    Command(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}

    Kind m_kind;
    QString m_text; // Text only
};

// A written command read: the command, or why not.
struct CommandReading
{
    std::optional<Command> command;
    QString error;
};

} // namespace dravix
