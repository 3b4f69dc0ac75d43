#pragma once

#include "AlarmModelsExport.h"
#include "JsonParser.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

// One cell of the statistics layout: the filter data point whose filter the cell counts, its row and column in a
// grid, its children in a tree. Read only; copies share their children.
//
// Threads: user-interface thread only; nothing is locked.
class ALARMMODELS_EXPORT FilterViewItemConfiguration : public JsonParser
{
public:
    enum FilterViewOrganizationType { Undefined = 0, Grid = 1, Tree = 2 };

    // Which colour of a cell's filter statistics paints the cell: back (Bg) or fore (Fg) colour of the worst alarm
    // among one of the five counts, or none.
    enum StatsColorSource {
        None = 0,
        TotalBg = 1,
        TotalFg = 2,
        CameBg = 3,
        CameFg = 4,
        WentBg = 5,
        WentFg = 6,
        NotAckedBg = 7,
        NotAckedFg = 8,
        NewBg = 9,
        NewFg = 10
    };

    FilterViewItemConfiguration(const MsgLoggingProducer* producer, FilterViewOrganizationType type);
    FilterViewItemConfiguration(const FilterViewItemConfiguration& other);
    FilterViewItemConfiguration(FilterViewItemConfiguration&& other);
    FilterViewItemConfiguration& operator=(const FilterViewItemConfiguration& other);
    FilterViewItemConfiguration& operator=(FilterViewItemConfiguration&& other);
    ~FilterViewItemConfiguration() override;

    // path is that of the array that holds the item.
    bool parse(const QStringList& path, const QJsonValue& value);
    void reset() override;

    FilterViewOrganizationType getType() const { return m_type; }
    QString getFilterDp() const { return m_filterDp; }
    int getRow() const { return m_row; }
    int getColumn() const { return m_column; }
    const QList<QSharedPointer<FilterViewItemConfiguration>>& getChildren() const { return m_children; }

protected:
    bool validateAfterParsing(const QStringList& path) override;

private:
    bool parseFilterDp(const QStringList& path, const QJsonValue& value);
    bool parseRow(const QStringList& path, const QJsonValue& value);
    bool parseColumn(const QStringList& path, const QJsonValue& value);
    bool parseRowOrColumn(const QStringList& path, const QJsonValue& value, int& out);
    bool parseChildren(const QStringList& path, const QJsonValue& value);

    FilterViewOrganizationType m_type;
    QString m_filterDp;
    int m_row = -1;
    int m_column = -1;
    QList<QSharedPointer<FilterViewItemConfiguration>> m_children; // shared with copies
};
