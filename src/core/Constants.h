#pragma once

#include "AlarmModelsExport.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// The enumerations every subsystem shares and their name tables. No data of its own; every operation is static
// and may be called from any thread (the tables are built once, under the thread-safe start of local statics).
class ALARMMODELS_EXPORT Constants
{
    Q_GADGET

public:
    enum SourceMode { None = 0, Online = 1, ArchiveOracle = 2, ArchiveValarch = 3 };
    Q_ENUM(SourceMode)

    enum SourceState {
        Invalid = 0,
        Idle = 1,
        Prepare = 2,
        Connect = 3,
        Connected = 4,
        Query = 5,
        QueryResult = 6,
        QueryFinished = 7,
        QueryFailed = 8,
        QueryAborted = 9
    };
    Q_ENUM(SourceState)

    // Whose value of a property is meant when an alarm has a CAME/WENT partner; named through its own table.
    enum ValueSource { This = 0, Partner = 1, Came = 2, Went = 3 };

    // When an alarm table column is visible; named through its own table.
    enum ColumnVisibility {
        VisibleNever = 0,
        VisibleAlways = 1,
        VisibleOnline = 2,
        VisibleHistory = 3,
        VisibleOldMeta = 4
    };

    static bool isHistoryMode(SourceMode mode);
    // Empty for a value outside the table.
    static QString getSourceStateVisibleName(SourceState state);

    // Names as written in JSON, case-sensitive.
    static const QMap<QString, Constants::ValueSource>& getValueSourceNameRules();
    // "unknown %1" for a value without name.
    static QString getValueSourceName(ValueSource source);
    static const QMap<QString, Constants::ColumnVisibility>& getColumnVisibilityNameRules();
    static QString getColumnVisibilityName(ColumnVisibility visibility);
    // The order in which a user chooses among them.
    static QStringList getOrderedColumnVisibilityNames();
    static QStringList getOrderedReducedColumnVisibilityNames();
};
