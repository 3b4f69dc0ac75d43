/*
 * Declares a value holder that is filled by parse() and then queried through const getters.
 * Construction and reset() establish neutral defaults, and parsing overwrites the settings it
 * reads, so a getter gives the default for a key that was absent. The private methods form two
 * layers: one method per JSON key, and below them typed helpers that share a single name lookup.
 */
#pragma once

#include "AlarmModelsExport.h"
#include "FilterViewItemConfiguration.h"
#include "FrameConfigEnum.h"
#include "JsonParser.h"

#include <QList>
#include <QString>

// The grid layout of the statistics view: the frame around the grid and around every cell, the statistics colours
// that paint the cells, the text and tooltip templates of the cells, and the positioned items (at least one).
// Templates and colour names are interpreted by the view, not here. Read only.
//
// Threads: user-interface thread only; nothing is locked.
class ALARMMODELS_EXPORT FilterGridViewConfiguration : public JsonParser
{
public:
    explicit FilterGridViewConfiguration(const MsgLoggingProducer* producer);
    FilterGridViewConfiguration(const FilterGridViewConfiguration& other);
    FilterGridViewConfiguration(FilterGridViewConfiguration&& other);
    FilterGridViewConfiguration& operator=(const FilterGridViewConfiguration& other);
    FilterGridViewConfiguration& operator=(FilterGridViewConfiguration&& other);
    ~FilterGridViewConfiguration() override;

    // Values go straight into the members while the object is being read. A false result can
    // therefore leave some settings changed, and there is no rollback to the earlier state.
    bool parse(const QStringList& path, const QJsonValue& value);
    // Brings every member of this class back to its state after construction: no frames, zero
    // widths, empty texts, no items, not valid.
    void reset() override;

    FrameConfigEnum::Shape getFrameShape() const { return m_frameShape; }
    FrameConfigEnum::Shadow getFrameShadow() const { return m_frameShadow; }
    int getFrameLineWidth() const { return m_frameLineWidth; }
    int getFrameMidLineWidth() const { return m_frameMidLineWidth; }
    int getFrameSpacing() const { return m_frameSpacing; }
    // Empty: no colour.
    QString getFrameBackColor() const { return m_frameBackColor; }
    FrameConfigEnum::Shape getItemShape() const { return m_itemShape; }
    FrameConfigEnum::Shadow getItemShadow() const { return m_itemShadow; }
    int getItemLineWidth() const { return m_itemLineWidth; }
    int getItemMidLineWidth() const { return m_itemMidLineWidth; }
    // None results both from the word "none" and from an absent key; the two cases cannot be told
    // apart afterwards.
    FilterViewItemConfiguration::StatsColorSource getBackColorSource() const { return m_backColorSource; }
    FilterViewItemConfiguration::StatsColorSource getForeColorSource() const { return m_foreColorSource; }
    QString getItemTextFormat() const { return m_itemTextFormat; }
    QString getItemToolTipTextFormat() const { return m_itemToolTipTextFormat; }
    // Refers to the list inside this object, in the order of the document's array. The reference
    // must not outlive the object, and reset() empties the list behind it.
    const QList<FilterViewItemConfiguration>& getItems() const { return m_items; }

protected:
    // Fails for a layout without items and records the reason with setValidationError().
    bool validateAfterParsing(const QStringList& path) override;

private:
    // This and the other methods for single keys share one signature, which lets their addresses
    // sit in the one table used by parse().
    bool parseFrameShape(const QStringList& path, const QJsonValue& value);
    bool parseFrameShadow(const QStringList& path, const QJsonValue& value);
    bool parseFrameLineWidth(const QStringList& path, const QJsonValue& value);
    bool parseFrameMidLineWidth(const QStringList& path, const QJsonValue& value);
    bool parseFrameSpacing(const QStringList& path, const QJsonValue& value);
    bool parseFrameBackColor(const QStringList& path, const QJsonValue& value);
    bool parseItemShape(const QStringList& path, const QJsonValue& value);
    bool parseItemShadow(const QStringList& path, const QJsonValue& value);
    bool parseItemLineWidth(const QStringList& path, const QJsonValue& value);
    bool parseItemMidLineWidth(const QStringList& path, const QJsonValue& value);
    bool parseBackColorSource(const QStringList& path, const QJsonValue& value);
    bool parseForeColorSource(const QStringList& path, const QJsonValue& value);
    bool parseItemTextFormat(const QStringList& path, const QJsonValue& value);
    bool parseItemToolTipTextFormat(const QStringList& path, const QJsonValue& value);
    // Adds to m_items instead of replacing its content.
    bool parseFilters(const QStringList& path, const QJsonValue& value);

    // The three typed helpers differ only in the name map they pass on. On failure, out keeps the
    // value it had.
    bool parseShape(const QStringList& path, const QJsonValue& value, FrameConfigEnum::Shape& out);
    bool parseShadow(const QStringList& path, const QJsonValue& value, FrameConfigEnum::Shadow& out);
    bool parseColorSource(
        const QStringList& path, const QJsonValue& value, FilterViewItemConfiguration::StatsColorSource& out);
    // Looks the text read up in names (exact, case-sensitive); "unexpected value '%1' for %2" otherwise.
    template <typename E>
    bool parseName(const QStringList& path, const QJsonValue& value, const QMap<QString, E>& names, E& out);

    // The enum and number members have no initialiser here and get their values from reset(),
    // which the constructor calls. A new member of such a type has to be set there too, or it
    // would be indeterminate after construction.
    FrameConfigEnum::Shape m_frameShape;
    FrameConfigEnum::Shadow m_frameShadow;
    int m_frameLineWidth;
    int m_frameMidLineWidth;
    int m_frameSpacing;
    // Never holds the word "none", which is stored as an empty string.
    QString m_frameBackColor;
    FrameConfigEnum::Shape m_itemShape;
    FrameConfigEnum::Shadow m_itemShadow;
    int m_itemLineWidth;
    int m_itemMidLineWidth;
    FilterViewItemConfiguration::StatsColorSource m_backColorSource;
    FilterViewItemConfiguration::StatsColorSource m_foreColorSource;
    QString m_itemTextFormat;
    QString m_itemToolTipTextFormat;
    QList<FilterViewItemConfiguration> m_items;
};
