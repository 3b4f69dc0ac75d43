#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QColor>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

// One named colour of the colour database: a fixed colour (one entry) or a blinking sequence (two or more entries,
// each shown for its duration in blink ticks). An entry holds either a colour or the name of another colour (an
// alias); alias entries get their colour once, when the database resolves its aliases.
//
// Threads: UI thread only (built while the database loads, advanced by the engine's blink timer); nothing locks.
// The colour owns its entries (shared with nobody).
class ALARMMODELS_EXPORT Color : public MsgLoggingProducer
{
public:
    class ColorEntry;

    explicit Color(const MsgLoggingProducer* parent);
    Color(const MsgLoggingProducer* parent, const QString& name);
    // One alias entry, duration -1.
    Color(const MsgLoggingProducer* parent, const QString& name, const QString& aliasName);
    // One colour entry, duration -1.
    Color(const MsgLoggingProducer* parent, const QString& name, const QColor& color);

    // A copy would share the entries, so blinking one would blink the other.
    Color(const Color&) = delete;
    Color& operator=(const Color&) = delete;

    void addColor(const QColor& color, int duration);
    void addAliasColor(const QString& aliasName, int duration);

    const QString& getName() const { return m_name; }
    // Invalid when the colour has no entries or its active entry is an alias that could not be resolved.
    QColor getActiveColor() const;

    // One blink tick; true when another entry became active.
    bool dynamicColorTick();
    void goToNextColor();

    bool isAlias() const;
    bool isDynamic() const { return m_entries.size() >= 2; }
    bool isValid() const { return !m_name.isEmpty() && !m_entries.isEmpty(); }
    int entryCount() const { return m_entries.size(); }
    const QSharedPointer<ColorEntry>& entryAt(int index) const { return m_entries.at(index); }

    // A colour without entries becomes opaque black.
    void ensureNotEmpty();
    // Gives every alias entry the colour it names, looked up in `colors`.
    void resolveAliases(const QMap<QString, QSharedPointer<Color>>& colors);

private:
    int getActiveColorDuration() const;

    QString m_name;
    QVector<QSharedPointer<ColorEntry>> m_entries; // in definition order
    int m_activeEntry = 0;
    int m_tickCounter = 0; // blink ticks spent on the active entry
};

// One step of a colour: a colour or the name of another colour, and how many blink ticks it stays active (0 in a
// fixed colour, -1 when made by a colour constructor). UI thread only.
class ALARMMODELS_EXPORT Color::ColorEntry : public MsgLoggingProducer
{
public:
    explicit ColorEntry(const MsgLoggingProducer* parent);
    ColorEntry(const MsgLoggingProducer* parent, const QColor& color, int duration);
    ColorEntry(const MsgLoggingProducer* parent, const QString& aliasName, int duration);

    bool isAliasEntry() const { return !m_aliasName.isEmpty(); }
    const QString& getAliasName() const { return m_aliasName; }
    const QColor& getColor() const { return m_color; }
    int getDuration() const { return m_duration; }
    bool isColor() const { return m_isColor; }

    // Follows the alias (through further aliases) to the first colour of the colour it names and keeps that colour,
    // as does every alias entry on the way. `searchStack` holds the names followed so far; a name met twice is a
    // loop and ends the search. A chain that cannot be resolved is reported once: a later search that reaches it
    // stops there without a message.
    void findColorForAlias(const QMap<QString, QSharedPointer<Color>>& colors, QStringList& searchStack) const;

private:
    QString m_aliasName; // empty for a colour entry
    mutable QColor m_color; // of an alias entry: invalid until resolved
    mutable bool m_unresolvable = false; // an alias entry whose search failed
    int m_duration;
    bool m_isColor;
};
