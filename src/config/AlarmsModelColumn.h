#pragma once

#include "AlarmModelsExport.h"
#include "Constants.h"
#include "JsonParser.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

class AlarmProp;
class AlarmViewColumn;

// One column the alarm table may show: the alarm property (id) and whose value of it (source), the header title,
// whether the user may hide it, and optionally two further column definitions whose properties give the cell's
// background ("backColor") and text ("foreColor") colour. Width and visibility come only from the user settings
// (applyUserSettings); the archive modes in which the property does not exist are learnt from its catalogue entry
// (configure). Copies share the colour-source columns.
//
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT AlarmsModelColumn : public JsonParser
{
public:
    static constexpr int DefaultWidth = 50;

    // colorSource: the column is made as the colour source of another column.
    AlarmsModelColumn(const MsgLoggingProducer* producer, bool colorSource);
    // A copy whose old flag is the argument: the column that shows the old value of the property.
    AlarmsModelColumn(const AlarmsModelColumn& other, bool old);
    AlarmsModelColumn(const AlarmsModelColumn& other);
    AlarmsModelColumn(AlarmsModelColumn&& other);
    AlarmsModelColumn& operator=(const AlarmsModelColumn& other);
    AlarmsModelColumn& operator=(AlarmsModelColumn&& other);
    ~AlarmsModelColumn() override;

    // Stores the result in the valid flag.
    bool parse(const QStringList& path, const QJsonValue& value);

    const QString& getId() const { return m_id; }
    QString getTitle() const { return m_title; }
    Constants::ValueSource getSource() const { return m_source; }
    int getWidth() const { return m_width; }
    Constants::ColumnVisibility getVisibility() const { return m_visibility; }
    bool isHideable() const { return m_hideable; }
    bool isOld() const { return m_old; }

    QSharedPointer<const AlarmsModelColumn> getBackColorSource() const { return m_backColorSource; }
    QSharedPointer<const AlarmsModelColumn> getForeColorSource() const { return m_foreColorSource; }
    const AlarmsModelColumn* getBackColorSourcePtr() const { return m_backColorSource.data(); }
    const AlarmsModelColumn* getForeColorSourcePtr() const { return m_foreColorSource.data(); }
    // The text-colour source for Qt::ForegroundRole, the background-colour source for every other role.
    QSharedPointer<const AlarmsModelColumn> getColorSource(int role) const;
    const AlarmsModelColumn* getColorSourcePtr(int role) const;

    void setTitle(const QString& title) { m_title = title; }
    void setVisibility(Constants::ColumnVisibility visibility) { m_visibility = visibility; }
    // A width of 0 or less is ignored.
    void setWidth(int width);

    // True unless the catalogue entry said the property does not exist for that mode.
    bool isAvailableForMode(Constants::SourceMode mode) const;
    // Learns the archive modes that lack the property; a null or foreign entry is only logged.
    void configure(const AlarmProp* prop);
    // Takes the user's width and visibility; in a mode that lacks the property the column shows, at most, online.
    void applyUserSettings(const QSharedPointer<AlarmViewColumn>& userColumn, Constants::SourceMode mode);

    // Source, id, title, width, visibility, hideable and the colour sources by this same comparison.
    bool operator==(const AlarmsModelColumn& other) const;
    bool operator!=(const AlarmsModelColumn& other) const { return !(*this == other); }

    // For log texts.
    QString toString() const;

private:
    // Everything read from JSON or learnt from the catalogue; colorSource and old belong to the column's making.
    void reset() override;

    static bool colorSourcesAreEqual(
        const QSharedPointer<AlarmsModelColumn>& first, const QSharedPointer<AlarmsModelColumn>& second);

    bool parseColorSource(const QStringList& path, const QJsonValue& value, QSharedPointer<AlarmsModelColumn>& target);
    bool parseBackColor(const QStringList& path, const QJsonValue& value);
    bool parseForeColor(const QStringList& path, const QJsonValue& value);
    bool parseHideable(const QStringList& path, const QJsonValue& value);
    bool parseId(const QStringList& path, const QJsonValue& value);
    bool parseSource(const QStringList& path, const QJsonValue& value);
    bool parseTitle(const QStringList& path, const QJsonValue& value);

    QSharedPointer<AlarmsModelColumn> m_backColorSource; // owned, shared with copies
    QSharedPointer<AlarmsModelColumn> m_foreColorSource; // owned, shared with copies
    Constants::ValueSource m_source = Constants::This;
    QString m_id;
    QString m_title;
    // Only unavailable modes are recorded (value false).
    QMap<Constants::SourceMode, bool> m_modeAvailability;
    int m_width = DefaultWidth;
    Constants::ColumnVisibility m_visibility = Constants::VisibleNever;
    bool m_hideable = true;
    [[maybe_unused]] bool m_colorSource;
    bool m_old = false;
};
