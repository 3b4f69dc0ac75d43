#pragma once

#include <QList>
#include <QSharedPointer>
#include <QVector>

class AlarmViewColumn;
class AlarmsModelColumn;
class AlarmsProxyModelPrivate;
class UserSettings;

// A proxy's columns: built from the configuration in the order of the user settings, with the old-value columns
// while old data is visible, mapped to the shared model's columns both ways, and shown or not by the source mode.
// In the outer proxy of a grouping chain view column 0 is the group column and view column n is proxy column n - 1;
// its column maps stay empty (the tree answers for its cells).
// Threads: UI thread only. Ownership: borrows the proxy's private side for one call; the columns live there.
class AlarmsProxyColumns
{
public:
    using ColumnPtr = QSharedPointer<AlarmsModelColumn>;

    explicit AlarmsProxyColumns(AlarmsProxyModelPrivate& proxy)
        : d(proxy)
    {
    }

    // The columns and the column maps afresh, inside one layout change of the rows.
    void rebuild(const UserSettings& settings);
    // The same from the settings the proxy collects of itself: widths, visibility and order stay as they are.
    void rebuildFromCollectedSettings();
    bool isVisible(const AlarmsModelColumn& column) const;
    bool visibilityDependsOnSourceMode() const;
    // False when unchanged.
    bool setOldDataVisible(bool visible);
    void oldColumnSetChanged();
    void setVisibility(int viewColumn, bool visible);
    void setWidth(int viewColumn, int width);
    QVector<ColumnPtr> definitions(bool withGroupColumn) const;
    // The proxy column a view column shows; -1 for the group column and out of range.
    int proxyColumn(int viewColumn) const;

private:
    // The configuration's columns in the order of the user settings, then the old-value columns.
    void buildModelColumns(const UserSettings& settings);
    void placeColumnsUpTo(QList<ColumnPtr>& pending, const QSharedPointer<AlarmViewColumn>& user,
        const QList<QSharedPointer<AlarmViewColumn>>& remaining);
    void addOldValueColumns();
    void buildColumnMaps();

    AlarmsProxyModelPrivate& d;
};
