#pragma once

#include "AlarmModelsExport.h"
#include "Color.h"
#include "ColorUsageCounter.h"

#include <QColor>
#include <QDir>
#include <QMap>
#include <QObject>
#include <QPalette>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class QIODevice;
class QTimer;

// The process-wide colour database: turns colour names into Colors. Filled once, by the first getInstance, from
// the WinCC OA colour database files of every project level and of the product (levels 1 to N + 1; a later file
// overrides an earlier one; subfolders after the files of their folder, a link back to a folder being read is not
// followed) and from a few colours of the application palette, which take precedence; aliases are resolved last. Names
// the files do not define are read as colour values themselves and remembered.
//
// A 125 ms timer advances the blinking colours. As the final target of the models' colour counters the engine knows
// which names are on screen, and emits colorChanged only for those.
//
// File format, one colour per line:
//     "Name" N {r,g,b[,a]}            0..255 per channel
//     "Name" N [r,g,b[,a]]            0..100 per channel
//     "Name" N "Other"                an alias, as is the line  "Name" "Other"
//     "Name" N <{255,0,0},4,"Other",4>   blinks: each colour for its count of 125 ms ticks
// Lines of digits only are skipped; anything else is logged and skipped, and counted in loadProblems unless blank.
// Files above MaxColorDatabaseFileSize are not read.
//
// Threads: UI thread only: creation, look-ups, the blink timer and the signal; nothing locks, m_instance included.
// m_instance owns the engine; the engine owns its timer (a child) and shares its colours with the callers of getColor.
class ALARMMODELS_EXPORT ColorEngine : public QObject, public ColorUsageCounter
{
    Q_OBJECT

public:
    static constexpr int BlinkIntervalMs = 125;
    // A colour database file above this size is refused with a warning; real ones hold a few hundred kilobytes.
    static constexpr qint64 MaxColorDatabaseFileSize = 4 * 1024 * 1024;

    // Creates and loads the engine on the first call, with this log producer; later producers are not used.
    static QSharedPointer<ColorEngine> getInstance(const MsgLoggingProducer* parent);

    // Never null: an unknown name that is no colour value gives opaque black.
    QSharedPointer<Color> getColor(const QString& name) const;
    // False when getColor gives `name` no colour of its own: the database does not define it and it is no colour
    // value, or one of its entries names a colour that cannot be found. Such a name is remembered.
    bool resolves(const QString& name) const;
    // The names asked for through resolves that did not resolve, in name order.
    QStringList unresolvedNames() const;
    // What the colour database files held that could not be read, one text per file; empty when all was read.
    QStringList loadProblems() const { return m_loadProblems; }

signals:
    void colorChanged(const QString& name, const QColor& newColor);

    // Protected, not private, only so that the library's test inspector reaches them as a derived class would, to
    // load projects of its own, drive the ticks and read files; nothing else derives from the engine.
protected slots:
    void blinkingTimeout();

protected:
    ColorEngine(const MsgLoggingProducer* parent, QObject* qparent);

    void loadAllColorDbs();
    QVector<QString> getColorDbs() const;
    void resoveAliases();

    // `problem`, when given, is set to what of the file could not be read, or emptied.
    static QMap<QString, QSharedPointer<Color>> parseColorDatabaseFile(
        const MsgLoggingProducer* log, const QString& filePath, QString* problem = nullptr);
    // `unreadLines`, when given, gets the numbers (from 1) of the lines that hold no colour and are neither blank nor
    // a number line.
    static QMap<QString, QSharedPointer<Color>> parseColorDatabase(
        const MsgLoggingProducer* log, QIODevice& device, QVector<int>* unreadLines = nullptr);
    static QSharedPointer<Color> parseColorLine(const MsgLoggingProducer* log, QString line);
    static bool parseColorValue(const MsgLoggingProducer* log, QSharedPointer<Color>& color, const QString& value);

    static QSharedPointer<ColorEngine> m_instance;

    mutable QMap<QString, QSharedPointer<Color>> m_colors; // also caches what getColor made of unknown names
    QTimer* m_blinkTimer; // child

private:
    // `openDirs` holds the canonical paths of the directories being walked, so that a link back to one of them
    // is not followed again.
    void addColorDbOfDir(QDir& dir, QVector<QString>& files, QStringList& openDirs) const;
    void addColorDatabase(const QString& filePath);
    void addApplicationPaletteColors();
    void addApplicationPaletteColor(const QString& name, QPalette::ColorRole role);
    static bool parseNextColorDef(
        const MsgLoggingProducer* log, QStringRef& rest, bool dynamic, QSharedPointer<Color>& color);
    // `rest` is a view into the value being read, so that taking a part does not copy what follows it.
    static QColor takeColor255Based(const MsgLoggingProducer* log, QStringRef& rest);
    static QColor takeColor100Based(const MsgLoggingProducer* log, QStringRef& rest);
    static QString takeColorAlias(const MsgLoggingProducer* log, QStringRef& rest);
    static void removeProcessedStringPart(const QString& taken, QStringRef& rest);

    mutable QSet<QString> m_unresolved;
    QStringList m_loadProblems;
};
