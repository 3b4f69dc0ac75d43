/*
 * Keeps the names of the shared enumerations and translates between values and texts. Two tables
 * map a name to its value; they are static locals, built on first use and handed out by reference,
 * and the value-to-name functions search the same tables backwards, so each name is written in one
 * place. Source states are mapped the other way, from the value straight to a text for the user.
 */
#include "Constants.h"

namespace {

// Reverse lookup over a name table; every valid value has exactly one name.
template <typename Enum> QString nameOf(const QMap<QString, Enum>& names, Enum value)
{
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == value)
            return it.key();
    }
    // A value outside the table keeps its number in the text: 7 gives "unknown 7".
    return QStringLiteral("unknown %1").arg(int(value));
}

} // namespace

bool Constants::isHistoryMode(SourceMode mode)
{
    // None is not a history mode either: it gives false, just as Online does.
    return mode == ArchiveOracle || mode == ArchiveValarch;
}

QString Constants::getSourceStateVisibleName(SourceState state)
{
    static const QMap<Constants::SourceState, QString> names {
        { Invalid, QStringLiteral("Invalid") },
        { Idle, QStringLiteral("Idle") },
        { Prepare, QStringLiteral("Preparing") },
        { Connect, QStringLiteral("Connecting") },
        { Connected, QStringLiteral("Connected") },
        { Query, QStringLiteral("Query running") },
        { QueryResult, QStringLiteral("Processing query results") },
        { QueryFinished, QStringLiteral("Query completed") },
        { QueryFailed, QStringLiteral("Query failed") },
        { QueryAborted, QStringLiteral("Query aborted") },
    };
    return names.value(state);
}

const QMap<QString, Constants::ValueSource>& Constants::getValueSourceNameRules()
{
    static const QMap<QString, Constants::ValueSource> names {
        { QStringLiteral("this"), This },
        { QStringLiteral("partner"), Partner },
        { QStringLiteral("came"), Came },
        { QStringLiteral("went"), Went },
    };
    return names;
}

QString Constants::getValueSourceName(ValueSource source)
{
    return nameOf(getValueSourceNameRules(), source);
}

const QMap<QString, Constants::ColumnVisibility>& Constants::getColumnVisibilityNameRules()
{
    static const QMap<QString, Constants::ColumnVisibility> names {
        { QStringLiteral("never"), VisibleNever },
        { QStringLiteral("always"), VisibleAlways },
        { QStringLiteral("online"), VisibleOnline },
        { QStringLiteral("history"), VisibleHistory },
        { QStringLiteral("oldmeta"), VisibleOldMeta },
    };
    return names;
}

QString Constants::getColumnVisibilityName(ColumnVisibility visibility)
{
    return nameOf(getColumnVisibilityNameRules(), visibility);
}

QStringList Constants::getOrderedColumnVisibilityNames()
{
    // Listed by hand because walking the map would give alphabetical order: always, history,
    // never, oldmeta, online. A new visibility must be added here as well as to the table.
    return { getColumnVisibilityName(VisibleAlways), getColumnVisibilityName(VisibleNever),
        getColumnVisibilityName(VisibleOnline), getColumnVisibilityName(VisibleHistory),
        getColumnVisibilityName(VisibleOldMeta) };
}

QStringList Constants::getOrderedReducedColumnVisibilityNames()
{
    return { getColumnVisibilityName(VisibleNever), getColumnVisibilityName(VisibleOnline) };
}
