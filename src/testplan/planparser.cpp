/*
 * Reads a test plan from TOML text and checks it whole, giving either a Plan or a single located
 * message. parsePlan lets toml++ parse the text, then planOf walks the root table and hands the
 * port, the analysis and each [[step]] table to their readers; stepOf reads each quantity key
 * through checkOf. Any reader that meets something it cannot take calls refuse, which throws a
 * Refusal that only parsePlan catches, so the first refusal ends the read and no partial plan
 * comes back. Messages name keys by where they sit, as "timeout_s in [[step]] 2".
 */
#include "planparser.h"

#include "check.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if __has_include(<toml++/toml.hpp>)
#include <toml++/toml.hpp>
#else
#include <toml++/toml.h>
#endif

namespace dravix::testplan {
namespace {

constexpr qint64 kMaxRepeat = 100'000;

// The first refusal met, thrown up to parsePlan: a plan is taken whole or not at all.
struct Refusal
{
    toml::source_position at;
    QString why;
};

// Only the start of the region is kept, so a message points at the first line and column of the
// offending key or value.
[[noreturn]] void refuse(const toml::source_region& where, const QString& why)
{
    throw Refusal{where.begin, why};
}

// The view's size is passed along, so the text need not end in a null.
[[nodiscard]] QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Words for the kind of value found, used in messages like "must be a number, not a string"; none,
// and any type not listed, reads as "nothing".
[[nodiscard]] QString typeName(const toml::node& node)
{
    switch (node.type()) {
    case toml::node_type::string:
        return QStringLiteral("a string");
    case toml::node_type::integer:
        return QStringLiteral("a whole number");
    case toml::node_type::floating_point:
        return QStringLiteral("a number");
    case toml::node_type::boolean:
        return QStringLiteral("true or false");
    case toml::node_type::table:
        return QStringLiteral("a table");
    case toml::node_type::array:
        return QStringLiteral("an array");
    case toml::node_type::date:
        return QStringLiteral("a date");
    case toml::node_type::time:
        return QStringLiteral("a time");
    case toml::node_type::date_time:
        return QStringLiteral("a date and time");
    case toml::node_type::none:
        break;
    }
    return QStringLiteral("nothing");
}

// "repeat", "dwell_s in [analysis]", "timeout_s in [[step]] 2": how messages name a key.
[[nodiscard]] QString named(std::string_view key, const QString& where)
{
    return where.isEmpty() ? qs(key) : qs(key) + QStringLiteral(" in ") + where;
}

// Twelve significant digits, so a bound like 9.95 prints as 9.95 rather than with the double's
// tail.
[[nodiscard]] QString number(double value)
{
    return QString::number(value, 'g', 12);
}

// Takes integers as well as floats, converted to double. TOML also allows inf and nan floats;
// these are refused so that later comparisons mean something.
[[nodiscard]] double numberOf(const toml::node& node, const QString& name)
{
    if (!node.is_number())
        refuse(node.source(),
               QStringLiteral("%1 must be a number, not %2").arg(name, typeName(node)));
    const double value = node.value<double>().value_or(0.0);
    if (!std::isfinite(value))
        refuse(node.source(), QStringLiteral("%1 must be a finite number").arg(name));
    return value;
}

// open makes the bound strict: wait_s = 0 with low 0 and open is refused as "must be above 0, not
// 0", while delay_s = 0, read with open false, passes.
[[nodiscard]] double atLeast(const toml::node& node, const QString& name, double low, bool open)
{
    const double value = numberOf(node, name);
    if (open ? value <= low : value < low)
        refuse(node.source(),
               QStringLiteral("%1 must be %2 %3, not %4")
                   .arg(name, open ? QStringLiteral("above") : QStringLiteral("at least"),
                        number(low), number(value)));
    return value;
}

// An analysis setting inside the range the trace window offers too.
[[nodiscard]] double within(const toml::node& node, const QString& name,
                            AnalysisSettings::Range range)
{
    // The low end gets the same check and message as atLeast; only the high end is checked here.
    const double value = atLeast(node, name, range.low, false);
    if (value > range.high)
        refuse(node.source(), QStringLiteral("%1 must be at most %2, not %3")
                                  .arg(name, number(range.high), number(value)));
    return value;
}

[[nodiscard]] QString stringOf(const toml::node& node, const QString& name)
{
    if (!node.is_string())
        refuse(node.source(),
               QStringLiteral("%1 must be a string, not %2").arg(name, typeName(node)));
    return qs(node.value<std::string_view>().value_or(std::string_view()));
}

// A move pair's name, or a text the command box would hold.
[[nodiscard]] Command commandOf(const toml::node& node, const QString& name)
{
    // Command::parse words the failure itself, so its error is passed through unchanged, placed at
    // the send value.
    CommandReading reading = Command::parse(stringOf(node, name), name);
    if (!reading.command)
        refuse(node.source(), reading.error);
    return *std::move(reading.command);
}

void refuseUnknown(const toml::table& table, std::initializer_list<std::string_view> known,
                   const QString& where)
{
    // Keys are met in the table's own order, so the one reported is the first unknown key in that
    // order, not necessarily the first in the file. Quantity keys pass only where the place starts
    // with "[[step]]". Check tables are placed as "overshoot in [[step]] 2", so a quantity key
    // inside one of them is still unknown.
    for (const auto& [key, node] : table) {
        if (std::find(known.begin(), known.end(), key.str()) != known.end() ||
            (where.startsWith(u"[[step]]") && quantityOfKey(qs(key.str()))))
            continue;
        refuse(key.source(),
               where.isEmpty()
                   ? QStringLiteral("unknown key '%1'").arg(qs(key.str()))
                   : QStringLiteral("unknown key '%1' in %2").arg(qs(key.str()), where));
    }
}

[[nodiscard]] const toml::table& tableOf(const toml::node& node, const QString& name)
{
    if (!node.is_table())
        refuse(node.source(),
               QStringLiteral("%1 must be a table, not %2").arg(name, typeName(node)));
    return *node.as_table();
}

// { value, tolerance } or { min, max }, and only bounds some value could meet.
[[nodiscard]] Check checkOf(Quantity quantity, const toml::node& node, const QString& where)
{
    // Messages about this check and its parts name it by key and step, as "overshoot in [[step]]
    // 2" and "min of overshoot in [[step]] 2".
    const QString name = named(quantityKey(quantity).toStdString(), where);
    if (!node.is_table())
        refuse(node.source(),
               QStringLiteral("%1 must be { value, tolerance } or { min, max }, not %2")
                   .arg(name, typeName(node)));
    const toml::table& table = *node.as_table();
    refuseUnknown(table, {"value", "tolerance", "min", "max"}, name);
    Check check;
    check.quantity = quantity;
    const auto take = [&](std::string_view key) -> std::optional<double> {
        const toml::node* part = table.get(key);
        return part
                   ? std::optional<double>(numberOf(*part, qs(key) + QStringLiteral(" of ") + name))
                   : std::nullopt;
    };
    check.value = take("value");
    check.tolerance = take("tolerance");
    check.min = take("min");
    check.max = take("max");
    const bool written = check.value || check.tolerance;
    // Exactly one form must be used: both forms at once and neither form are refused alike.
    if (written == (check.min || check.max))
        refuse(node.source(),
               QStringLiteral("%1 needs { value, tolerance } or { min, max }").arg(name));
    if (written) {
        if (!check.value || !check.tolerance)
            refuse(node.source(), QStringLiteral("%1 needs both value and tolerance").arg(name));
        if (*check.tolerance < 0)
            refuse(node.source(), QStringLiteral("%1 cannot be met: tolerance %2 < 0")
                                      .arg(name, number(*check.tolerance)));
        // value 10 with tolerance 0.05 gives min 9.95 and max 10.05; tolerance 0 makes both equal
        // the value, which is allowed.
        check.min = *check.value - *check.tolerance;
        check.max = *check.value + *check.tolerance;
    } else if (check.min && check.max && *check.min > *check.max) {
        refuse(node.source(), QStringLiteral("%1 cannot be met: min %2 > max %3")
                                  .arg(name, number(*check.min), number(*check.max)));
    }
    // Times and overshoot are never below 0.
    if (quantity != Quantity::To && quantity != Quantity::Distance && check.max && *check.max < 0)
        refuse(node.source(),
               QStringLiteral("%1 cannot be met: max %2 < 0").arg(name, number(*check.max)));
    return check;
}

// `judge`: false for a setup or a query, sent and recorded with nothing to wait for or check.
[[nodiscard]] bool judged(const toml::table& table, const QString& where)
{
    // A step with no judge key is judged.
    const auto* judge = table.get("judge");
    if (!judge)
        return true;
    if (!judge->is_boolean())
        refuse(judge->source(), QStringLiteral("%1 must be true or false, not %2")
                                    .arg(named("judge", where), typeName(*judge)));
    if (judge->value<bool>().value_or(true))
        return true;
    // With judge false, a timeout or a check would never be used, so their presence is refused
    // rather than ignored.
    for (const auto& [key, node] : table) {
        if (key.str() == "timeout_s" || quantityOfKey(qs(key.str())))
            refuse(key.source(),
                   QStringLiteral("%1 is not judged, so it takes no %2").arg(where, qs(key.str())));
    }
    return false;
}

[[nodiscard]] Step stepOf(const toml::table& table, int index)
{
    // index counts from 1, so messages and default names follow the order of the [[step]] tables
    // in the file.
    const QString where = QStringLiteral("[[step]] %1").arg(index);
    refuseUnknown(table, {"name", "send", "judge", "wait_s", "timeout_s", "delay_s"}, where);
    Step step;
    step.name = QStringLiteral("step %1").arg(index);
    const auto at = [&](std::string_view key) { return table.get(key); };
    // Names are trimmed, so "  a " and "a" clash in planOf's duplicate check; an all-blank name is
    // refused.
    if (const auto* name = at("name")) {
        step.name = stringOf(*name, named("name", where)).trimmed();
        if (step.name.isEmpty())
            refuse(name->source(), QStringLiteral("name in %1 must not be empty").arg(where));
    }
    const auto* send = at("send");
    const auto* wait = at("wait_s");
    // send and wait_s exclude each other and one of them is required; together these two checks
    // decide between a command step and a wait step.
    if (send && wait)
        refuse(
            wait->source(),
            QStringLiteral("%1 has both send and wait_s: a step either sends or waits").arg(where));
    if (!send && !wait)
        refuse(table.source(), QStringLiteral("%1 needs send or wait_s").arg(where));
    if (wait) {
        // The bound is open, so a wait of 0 is refused.
        step.waitSeconds = atLeast(*wait, named("wait_s", where), 0, true);
        for (const auto& [key, node] : table) {
            if (key.str() == "timeout_s" || key.str() == "delay_s" || quantityOfKey(qs(key.str())))
                refuse(
                    key.source(),
                    QStringLiteral("%1 only waits, so it takes no %2").arg(where, qs(key.str())));
        }
        return step;
    }
    step.command = commandOf(*send, named("send", where));
    // delay_s may be 0 and is read before judge, so a command that is not judged may still be
    // delayed.
    if (const auto* delay = at("delay_s"))
        step.delaySeconds = atLeast(*delay, named("delay_s", where), 0, false);
    step.judged = judged(table, where);
    if (!step.judged)
        return step;
    const auto* timeout = at("timeout_s");
    if (!timeout)
        refuse(table.source(),
               QStringLiteral("%1 sends a command, so it needs timeout_s").arg(where));
    // The bound is open, so a timeout of 0 is refused.
    step.timeoutSeconds = atLeast(*timeout, named("timeout_s", where), 0, true);
    // In the plan's order, so a report lists them as written; a table keeps its keys sorted.
    std::vector<std::pair<toml::source_position, Check>> checks;
    for (const auto& [key, node] : table) {
        if (const auto quantity = quantityOfKey(qs(key.str())))
            checks.emplace_back(key.source().begin, checkOf(*quantity, node, where));
    }
    // Orders the checks by the line, then the column, where each key starts, undoing the table's
    // sorted key order.
    std::stable_sort(checks.begin(), checks.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first.line, a.first.column) < std::pair(b.first.line, b.first.column);
    });
    for (const auto& [at, check] : checks)
        step.checks.append(check);
    return step;
}

void takePort(const toml::node& node, Plan& plan)
{
    QString text;
    // An integer port is turned into text first, so port = 1 and port = "1" read the same.
    if (node.is_integer())
        text = QString::number(node.value<qint64>().value_or(0));
    else
        text = stringOf(node, QStringLiteral("port"));
    if (text == u"1" || text == u"2") {
        plan.portNumber = text.toInt();
        return;
    }
    // Any other text made only of digits, like 3 or "3", is refused along with empty text;
    // everything else is kept as a device name.
    const bool digits =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    if (text.isEmpty() || digits)
        refuse(node.source(),
               QStringLiteral("port takes \"1\", \"2\" or a device, not \"%1\"").arg(text));
    plan.device = text;
}

void takeAnalysis(const toml::node& node, Plan& plan)
{
    const QString where = QStringLiteral("[analysis]");
    // Named, not a temporary: GCC 14 takes a reference returned past one for dangling.
    const QString name = QStringLiteral("analysis");
    const toml::table& table = tableOf(node, name);
    // Each setting is optional; a setting left out keeps its AnalysisSettings default.
    refuseUnknown(table, {"band_percent", "band_min", "dwell_s"}, where);
    if (const auto* band = table.get("band_percent"))
        plan.analysis.bandPercent =
            within(*band, named("band_percent", where), AnalysisSettings::kBandPercentRange);
    if (const auto* band = table.get("band_min"))
        plan.analysis.bandMin =
            within(*band, named("band_min", where), AnalysisSettings::kBandMinRange);
    if (const auto* dwell = table.get("dwell_s"))
        plan.analysis.dwellSeconds =
            within(*dwell, named("dwell_s", where), AnalysisSettings::kDwellSecondsRange);
}

[[nodiscard]] Plan planOf(const toml::table& root)
{
    // The root's place is empty, so its messages read "unknown key 'x'" with no place after it.
    refuseUnknown(root, {"port", "repeat", "description", "analysis", "step"}, {});
    Plan plan;
    if (const auto* port = root.get("port"))
        takePort(*port, plan);
    if (const auto* repeat = root.get("repeat")) {
        // A float such as 2.0 is refused: only integers are taken.
        if (!repeat->is_integer())
            refuse(repeat->source(),
                   QStringLiteral("repeat must be a whole number, not %1").arg(typeName(*repeat)));
        const auto count = repeat->value<qint64>().value_or(0);
        // Every case's result is kept for the report: a bound keeps that to a few megabytes.
        if (count < 1 || count > kMaxRepeat)
            refuse(repeat->source(),
                   QStringLiteral("repeat must be 1 to %1, not %2").arg(kMaxRepeat).arg(count));
        plan.repeat = int(count);
    }
    if (const auto* description = root.get("description"))
        plan.description = stringOf(*description, QStringLiteral("description"));
    if (const auto* analysis = root.get("analysis"))
        takeAnalysis(*analysis, plan);
    const auto* steps = root.get("step");
    if (!steps)
        refuse(root.source(), QStringLiteral("the plan has no [[step]]"));
    // A single [step] table or an array of plain values is refused here.
    if (!steps->is_array_of_tables())
        refuse(steps->source(),
               QStringLiteral("step must be written [[step]], not %1").arg(typeName(*steps)));
    int index = 0;
    // The check above leaves only tables in the array, so as_table gives a table here.
    for (const toml::node& node : *steps->as_array()) {
        const Step step = stepOf(*node.as_table(), ++index);
        // A report names its cases by step: two of one name could not be told apart.
        for (qsizetype k = 0; k < plan.steps.size(); ++k) {
            // The new step is compared with those already taken, so the error points at the later
            // of the two. An explicit name "step 3" on the first table clashes with the third
            // table's default name, and because that table has no name key, the error is placed at
            // the table itself.
            if (plan.steps.at(k).name == step.name) {
                const toml::node* name = node.as_table()->get("name");
                refuse(name ? name->source() : node.source(),
                       QStringLiteral("[[step]] %1 is named '%2' like [[step]] %3")
                           .arg(index)
                           .arg(step.name)
                           .arg(k + 1));
            }
        }
        plan.steps.append(step);
    }
    return plan;
}

[[nodiscard]] QString located(const QString& fileName, const toml::source_position& at,
                              const QString& why)
{
    // A refusal about the whole file has no place of its own: its first line.
    return QStringLiteral("%1:%2:%3: %4")
        .arg(fileName)
        .arg(std::max<toml::source_index>(at.line, 1))
        .arg(std::max<toml::source_index>(at.column, 1))
        .arg(why);
}

} // namespace

PlanReading parsePlan(const QString& fileName, const QByteArray& text)
{
    PlanReading reading;
    toml::parse_result parsed =
        toml::parse(std::string_view(text.constData(), std::size_t(text.size())));
    // A syntax error stops here with toml++'s own description and position, and plan stays empty.
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        reading.error = located(fileName, error.source().begin, qs(error.description()));
        return reading;
    }
    try {
        // plan is set only once planOf returns, so after a refusal only error is set.
        reading.plan = planOf(parsed.table());
    } catch (const Refusal& refusal) {
        reading.error = located(fileName, refusal.at, refusal.why);
    }
    return reading;
}

PlanReading readPlanFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened leaves both plan and text empty.
    if (!file.open(QIODevice::ReadOnly)) {
        PlanReading reading;
        reading.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return reading;
    }
    const QByteArray text = file.readAll();
    PlanReading reading = parsePlan(path, text);
    // The bytes are kept whether or not the plan was accepted.
    reading.text = text;
    return reading;
}

} // namespace dravix::testplan
