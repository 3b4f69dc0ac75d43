#pragma once

#include "AlarmModelsExport.h"
#include "FilterViewItemConfiguration.h"
#include "JsonParser.h"

#include <QList>
#include <QString>

// The tree layout of the statistics view: templates and nested items (at least one at the top). Read and validated
// completely; the view accepts it but shows nothing for it. Read only.
//
// Threads: user-interface thread only; nothing is locked.
class ALARMMODELS_EXPORT FilterTreeViewConfiguration : public JsonParser
{
public:
    explicit FilterTreeViewConfiguration(const MsgLoggingProducer* producer);
    FilterTreeViewConfiguration(const FilterTreeViewConfiguration& other);
    FilterTreeViewConfiguration(FilterTreeViewConfiguration&& other);
    FilterTreeViewConfiguration& operator=(const FilterTreeViewConfiguration& other);
    FilterTreeViewConfiguration& operator=(FilterTreeViewConfiguration&& other);
    ~FilterTreeViewConfiguration() override;

    bool parse(const QStringList& path, const QJsonValue& value);
    void reset() override;

    QString getItemTextFormat() const { return m_itemTextFormat; }
    QString getItemToolTipTextFormat() const { return m_itemToolTipTextFormat; }
    const QList<FilterViewItemConfiguration>& getItems() const { return m_items; }

protected:
    bool validateAfterParsing(const QStringList& path) override;

private:
    bool parseItemTextFormat(const QStringList& path, const QJsonValue& value);
    bool parseItemToolTipTextFormat(const QStringList& path, const QJsonValue& value);
    bool parseFilters(const QStringList& path, const QJsonValue& value);

    QString m_itemTextFormat;
    QString m_itemToolTipTextFormat;
    QList<FilterViewItemConfiguration> m_items;
};
