/*
 * Turns a short text token into a finished alarm: a regular expression splits it, the letter gives
 * the data point element, and letter and number give a time counted from a fixed start, so a token
 * yields the same identity on each run. systemOf decides the system both when the project is
 * installed and when a token is read, so the two agree. installProject has to come before alarm,
 * which looks up the elements it defines. The alarms made leave their names in m_names, where name
 * finds them by identity.
 */
#include "AlarmTokens.h"

#include "PropertyId.h"

#include <Manager.h>
#include <SimProjectBuilder.h>

#include <QRegularExpression>

namespace {

const QDateTime baseTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
const QString letters = QStringLiteral("abcdefghxyz");

QString elementOf(QChar letter)
{
    return QStringLiteral("%1:%2.state").arg(AlarmTokens::systemOf(letter)).arg(letter);
}

} // namespace

AlarmTokens::AlarmTokens(const MsgLoggingProducer* log)
    : m_log(log)
{
}

bool AlarmTokens::installProject(QString* error)
{
    SimProjectBuilder builder;
    builder.addSystem(1, QStringLiteral("Sys1"), true)
        .addSystem(2, QStringLiteral("Sys2"), false, true)
        .addType(QStringLiteral("Pump"), { { QStringLiteral("state"), INTEGER_VAR } });
    for (const QChar letter : letters) {
        builder.addDp(QString(letter), QStringLiteral("Pump"), systemOf(letter));
    }
    return builder.install(error);
}

QString AlarmTokens::systemOf(QChar letter)
{
    return letter >= QLatin1Char('x') ? QStringLiteral("Sys2") : QStringLiteral("Sys1");
}

QString AlarmTokens::name(const QSharedPointer<AlarmInstance>& alarm) const
{
    return alarm ? name(alarm->getIdent()) : QStringLiteral("null");
}

QSharedPointer<AlarmInstance> AlarmTokens::alarm(const QString& token)
{
    // Anchored at both ends, so the parts must come in this order: b2c#3/pn:5 gives letter b,
    // number 2, CAME, count 3, flags pn and priority 5. A flag character that is not tested below
    // still matches and has no effect.
    static const QRegularExpression grammar(
        QStringLiteral(R"(^([a-z])(\d*)([cw])(?:#(\d+))?(?:/([a-z0-9+]*))?(?:=([^,:]*),([^:]*))?(?::(-?\d+))?$)"));
    const QRegularExpressionMatch match = grammar.match(token);
    if (!match.hasMatch()) {
        // qFatal ends the program, so the code below can rely on the captured letter being there.
        qFatal("bad alarm token: %s", qPrintable(token));
    }
    const QChar letter = match.captured(1).at(0);
    const int number = match.captured(2).toInt();
    const bool came = match.captured(3) == QLatin1String("c");
    const QString flags = match.captured(5);
    // A group that took no part is null, one that matched nothing is only empty: a1c=, therefore
    // sets two empty colours, not red and black.
    const bool hasColours = !match.captured(6).isNull();

    DpIdentifier id;
    Manager::getId(elementOf(letter).toLatin1().constData(), id);
    id.setConfig(DpIdentifier::ConfigAlertHdl);
    id.setDetail(1);
    // b2c lies 1 * 100000 + 2 * 100 = 100200 seconds after baseTime, and b2w 30 seconds later. A
    // missing number counts as 0.
    const QDateTime cameTime = flags.contains(QLatin1Char('i'))
        ? QDateTime()
        : baseTime.addSecs(100000 * letters.indexOf(letter) + 100 * number);
    const bool counted = !match.captured(4).isEmpty();
    const int count = match.captured(4).toInt();
    const AlarmIdent cameIdent(id, cameTime, came && counted ? count : 0);
    const AlarmIdent wentIdent(id, cameTime.isValid() ? cameTime.addSecs(30) : cameTime, !came && counted ? count : 1);

    QSharedPointer<AlarmInstance> made(new AlarmInstance(m_log, came ? cameIdent : wentIdent, Constants::Online));
    // Equal identities share one entry and the later name wins: a1c/i and a2c/i both have an
    // invalid time and count 0, so both are then called a2c.
    m_names.insert(made->getIdent(), token.section(QRegularExpression(QStringLiteral("[#/=:]")), 0, 0));
    if (flags.contains(QLatin1Char('p'))) {
        // a1c/p and a1w/p point at each other, as both identities come from the same letter and
        // number. The partner of a1w/p has count 0, so it does not match a1c#3.
        made->setPartnerId(came ? wentIdent : cameIdent);
    }
    auto set = [&made](const QString& property, const QVariant& value, Qt::ItemDataRole role) {
        made->setProperty(property, value, role, false);
    };
    set(PropertyId::Direction, came, Qt::EditRole);
    set(PropertyId::Ackable, flags.contains(QLatin1Char('n')), Qt::DisplayRole);
    set(PropertyId::AckState, flags.contains(QLatin1Char('k')) ? 1 : 0, Qt::EditRole);
    set(PropertyId::AckType, flags.contains(QLatin1Char('0')) ? 0 : 1, Qt::DisplayRole);
    set(PropertyId::Obsolete, flags.contains(QLatin1Char('o')), Qt::DisplayRole);
    set(PropertyId::Sum, flags.contains(QLatin1Char('s')), Qt::DisplayRole);
    set(PropertyId::Destination, flags.contains(QLatin1Char('d')) ? 1 : 0, Qt::DisplayRole);
    set(PropertyId::Text,
        QString(flags.contains(QLatin1Char('v')) ? "valve" : "pump") + (flags.contains(QLatin1Char('+')) ? " v2" : ""),
        Qt::DisplayRole);
    set(PropertyId::CommentsCount, flags.contains(QLatin1Char('m')) ? 1 : 0, Qt::DisplayRole);
    set(PropertyId::AlertColor, hasColours ? match.captured(6) : QStringLiteral("red"), Qt::DisplayRole);
    set(PropertyId::AlertForeColor, hasColours ? match.captured(7) : QStringLiteral("black"), Qt::DisplayRole);
    set(PropertyId::Priority, match.captured(8).toInt(), Qt::DisplayRole);
    return made;
}

AlarmMap AlarmTokens::batch(const QString& tokens)
{
    AlarmMap result;
    for (const QString& token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QSharedPointer<AlarmInstance> made = alarm(token);
        result.insert(made->getIdent(), made);
    }
    return result;
}
