#pragma once

#include "AlarmModelsExport.h"
#include "AlarmViewColumn.h"
#include "AutoConnectionFilter.h"
#include "GroupingConfiguration.h"
#include "JsonWriterParser.h"
#include "SortingColumn.h"
#include "SourceAndFilter.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

// What one user has chosen for one alarm screen: how the filter and footer areas are shown, where the filter
// statistics view stands and which filter set it shows, the visible columns, the multi-column sort, the grouping,
// the CAME/WENT pair display, the system connection display, the table font, a default filter with the action to
// take with it, automatic connection patterns, and the collapsible sections. Read from the data point elements
// "%1.SettingJSON" and "%1.DefaultFilter" (fillFromDp), from a text, or as "UserSettings" of the alarm-screen
// configuration; written back with toJson (storing the text is the caller's business). Every read starts from a new
// object's values, so a key a document lacks has its default. Copies share columns, sort entries, grouping rules and
// the default filter's container.
//
// Threads: UI thread only; nothing is locked. fillFromDp blocks for up to the read time limit while the manager's
// events are dispatched, so other callbacks may run before it returns.
class ALARMMODELS_EXPORT UserSettings : public JsonWriterParser
{
    Q_GADGET

public:
    enum PellAreaVisibility { Expanded = 0, Collapsed = 1, Hidden = 2 };
    Q_ENUM(PellAreaVisibility)
    enum FilterViewLocation { None = 0, Left = 1, Right = 2, Top = 3, Bottom = 4 };
    Q_ENUM(FilterViewLocation)
    enum DefaultFilterAction { Keep = 0, Reset = 1, Apply = 2, Clear = 3 };
    Q_ENUM(DefaultFilterAction)

    explicit UserSettings(const MsgLoggingProducer* parent);
    UserSettings(const UserSettings& other);
    UserSettings& operator=(const UserSettings& other);
    ~UserSettings() override;

    // Every field back to a new object's value; the object is invalid until an entry point stores a success.
    void reset() override;

    // Reads "%1.SettingJSON" and "%1.DefaultFilter" of the data point. An empty name answers true with an invalid
    // object; a failed read or parse answers false. A bad default-filter action is reported in the error text and
    // leaves the object invalid (the settings themselves were read).
    bool fillFromDp(const QString& dpName);
    // Stores the result in the valid flag (not after a syntax error or a root that is no object).
    bool parseJsonText(const QString& text);
    // Leaves the valid flag to the caller.
    bool parseConfigText(const QString& text);
    // Stores the result in the valid flag.
    bool parse(const QStringList& path, const QJsonValue& value);
    // All keys, or a Null value when the default filter cannot be written.
    QJsonValue toJson(const QStringList& path) override;

    // Keep for a value outside 0..3, with error set.
    static DefaultFilterAction checkfilterAction(int value, QString& error);

    QString getFilterSetDp() const { return m_filterSetDp; }
    void setFilterSetDp(const QString& dpName) { m_filterSetDp = dpName; }
    const QList<QSharedPointer<AlarmViewColumn>>& getColumns() const { return m_columns; }
    void addColumn(const QSharedPointer<AlarmViewColumn>& column) { m_columns.append(column); }
    const QList<QSharedPointer<SortingColumn>>& getSort() const { return m_sort; }
    void addSort(const QSharedPointer<SortingColumn>& sort) { m_sort.append(sort); }
    const GroupingConfiguration& getGroupingConfiguration() const { return m_groupingConfiguration; }
    void setGroupingConfiguration(const GroupingConfiguration& config) { m_groupingConfiguration = config; }
    QString getTableFont() const { return m_tableFont; }
    void setTableFont(const QString& font) { m_tableFont = font; }
    // A copy that shares the filter container.
    SourceAndFilter getDefaultFilter() const { return m_defaultFilter; }
    void setDefaultFilter(const SourceAndFilter& filter) { m_defaultFilter = filter; }
    const AutoConnectionFilter& getAutoConnectFilter() const { return m_autoConnectFilter; }
    void setAutoConnectFilter(const AutoConnectionFilter& filter);
    FilterViewLocation getShowFilterView() const { return m_showFilterView; }
    void setShowFilterView(FilterViewLocation location) { m_showFilterView = location; }
    DefaultFilterAction getDefaultFilterAction() const { return m_defaultFilterAction; }
    void setDefaultFilterAction(DefaultFilterAction action) { m_defaultFilterAction = action; }
    bool isOverrideAutoConnectRules() const { return m_overrideAutoConnectRules; }
    void setOverrideAutoConnectRules(bool enabled) { m_overrideAutoConnectRules = enabled; }
    PellAreaVisibility getFilterWidgetVisibility() const { return m_filterWidgetVisibility; }
    void setFilterWidgetVisibility(PellAreaVisibility visibility) { m_filterWidgetVisibility = visibility; }
    PellAreaVisibility getFooterWidgetVisibility() const { return m_footerWidgetVisibility; }
    void setFooterWidgetVisibility(PellAreaVisibility visibility) { m_footerWidgetVisibility = visibility; }
    bool isSingleRowPerPair() const { return m_singleRowPerPair; }
    void setSingleRowPerPair(bool single) { m_singleRowPerPair = single; }
    bool isAllowSwitchPairMode() const { return m_allowSwitchPairMode; }
    void setAllowedSwitchPairMode(bool allowed) { m_allowSwitchPairMode = allowed; }
    bool isShowConnectMap() const { return m_showConnectMap; }
    void setShowConnectMap(bool show) { m_showConnectMap = show; }
    bool isUseSystemConnectionDialog() const { return m_useSystemConnectionDialog; }
    void setUseSystemConnectionDialog(bool use) { m_useSystemConnectionDialog = use; }
    bool isUseSpoilerForFilter() const { return m_useSpoilerForFilter; }
    void setUseSpoilerForFilter(bool use) { m_useSpoilerForFilter = use; }
    bool isUseSpoilerForStatusBar() const { return m_useSpoilerForStatusBar; }
    void setUseSpoilerForStatusBar(bool use) { m_useSpoilerForStatusBar = use; }
    bool isUseSpoilerForFilterView() const { return m_useSpoilerForFilterView; }
    void setUseSpoilerForFilterView(bool use) { m_useSpoilerForFilterView = use; }

protected:
    // Steps of fillFromDp after a successful read: the values of both elements, or a result of a form that the
    // platform does not deliver; isValid() and getError() tell the outcome.
    bool takeDpValues(const QString& dpName, const QVariant& result);

private:
    static const MethodTable<UserSettings>& getAllJsonMethods();

    bool parseText(const QString& text, const QString& rootError);

    bool parsePellAreaVisibility(const QStringList& path, const QJsonValue& value, PellAreaVisibility& target);
    bool writePellAreaVisibility(
        const QStringList& path, const QString& key, QJsonObject& target, PellAreaVisibility value);
    bool parseBool(const QStringList& path, const QJsonValue& value, bool& target);

    bool parseGroupConfig(const QStringList& path, const QJsonValue& value);
    bool writeGroupConfig(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseAllowSwitchPairMode(const QStringList& path, const QJsonValue& value);
    bool writeAllowSwitchPairMode(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseAutoConnectExcludes(const QStringList& path, const QJsonValue& value);
    bool writeAutoConnectExcludes(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseAutoConnectIncludes(const QStringList& path, const QJsonValue& value);
    bool writeAutoConnectIncludes(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseDefaultFilter(const QStringList& path, const QJsonValue& value);
    bool writeDefaultFilter(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseFilterSetDp(const QStringList& path, const QJsonValue& value);
    bool writeFilterSetDp(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseOverrideDefaultAutoConnectRules(const QStringList& path, const QJsonValue& value);
    bool writeOverrideDefaultAutoConnectRules(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseShowConnectMap(const QStringList& path, const QJsonValue& value);
    bool writeShowConnectMap(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseShowFilterView(const QStringList& path, const QJsonValue& value);
    bool writeShowFilterView(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseFilterWidgetVisibility(const QStringList& path, const QJsonValue& value);
    bool writeFilterWidgetVisibility(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseFooterWidgetVisibility(const QStringList& path, const QJsonValue& value);
    bool writeFooterWidgetVisibility(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseSingleRowPerPair(const QStringList& path, const QJsonValue& value);
    bool writeSingleRowPerPair(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseSortingOrder(const QStringList& path, const QJsonValue& value);
    bool writeSortingOrder(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseTableFont(const QStringList& path, const QJsonValue& value);
    bool writeTableFont(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseUseSpoilerForFilter(const QStringList& path, const QJsonValue& value);
    bool writeUseSpoilerForFilter(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseUseSpoilerForFilterView(const QStringList& path, const QJsonValue& value);
    bool writeUseSpoilerForFilterView(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseUseSpoilerForStatusBar(const QStringList& path, const QJsonValue& value);
    bool writeUseSpoilerForStatusBar(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseUseSystemConnectDialog(const QStringList& path, const QJsonValue& value);
    bool writeUseSystemConnectDialog(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseColumns(const QStringList& path, const QJsonValue& value);
    bool writeColumns(const QStringList& path, const QString& key, QJsonObject& target);

    QString m_filterSetDp;
    QList<QSharedPointer<AlarmViewColumn>> m_columns; // owned, shared with copies and proxy models
    QList<QSharedPointer<SortingColumn>> m_sort; // owned, shared with copies and proxy models
    GroupingConfiguration m_groupingConfiguration;
    QString m_tableFont;
    SourceAndFilter m_defaultFilter;
    AutoConnectionFilter m_autoConnectFilter;
    FilterViewLocation m_showFilterView = None;
    DefaultFilterAction m_defaultFilterAction = Keep;
    bool m_overrideAutoConnectRules = false;
    PellAreaVisibility m_filterWidgetVisibility = Expanded;
    PellAreaVisibility m_footerWidgetVisibility = Expanded;
    bool m_singleRowPerPair = false;
    bool m_allowSwitchPairMode = true;
    bool m_showConnectMap = false;
    bool m_useSystemConnectionDialog = false;
    bool m_useSpoilerForFilter = false;
    bool m_useSpoilerForStatusBar = false;
    bool m_useSpoilerForFilterView = false;
};
