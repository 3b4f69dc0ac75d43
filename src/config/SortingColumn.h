#pragma once

#include "AlarmModelsExport.h"
#include "JsonWriterParser.h"

#include <QSharedPointer>
#include <QString>

class AlarmsModelColumn;

// One entry of a multi-column sort: the title of the sorted column and the direction, read from and written to an
// element of "sortingOrder" of the user settings. The table column it stands for is resolved by its user (the proxy
// model matches the title) and kept here, outside the JSON; entries are shared, so a change of the direction or of the
// resolved column is seen by every holder.
//
// parse leaves the valid flag as reset set it: the caller judges the object by the result of parse.
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT SortingColumn : public JsonWriterParser
{
public:
    explicit SortingColumn(const MsgLoggingProducer* parent);
    SortingColumn(const MsgLoggingProducer* parent, const QString& title, bool ascending);
    SortingColumn(const SortingColumn& other);
    SortingColumn(SortingColumn&& other);
    SortingColumn& operator=(const SortingColumn& other);
    SortingColumn& operator=(SortingColumn&& other);
    ~SortingColumn() override;

    // Also forgets the resolved column: it belonged to the title read before.
    void reset() override;
    QJsonValue toJson(const QStringList& path) override;
    virtual bool parse(const QStringList& path, const QJsonValue& value);

    QString getTitle() const { return m_title; }
    bool isAscending() const { return m_ascending; }
    // Returns the new direction.
    bool flipSortOrder();

    const QSharedPointer<AlarmsModelColumn>& getModelColumn() const { return m_modelColumn; }
    void setModelColumn(const QSharedPointer<AlarmsModelColumn>& column) { m_modelColumn = column; }

private:
    static const MethodTable<SortingColumn>& getAllJsonMethods();

    bool parseTitle(const QStringList& path, const QJsonValue& value);
    bool writeTitle(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseAscending(const QStringList& path, const QJsonValue& value);
    bool writeAscending(const QStringList& path, const QString& key, QJsonObject& target);

    QSharedPointer<AlarmsModelColumn> m_modelColumn; // owned, shared with the proxy model's columns
    QString m_title;
    bool m_ascending = true;
};
