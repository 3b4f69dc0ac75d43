#pragma once

#include "AlarmModelsExport.h"
#include "FilterGridViewConfiguration.h"
#include "FilterTreeViewConfiguration.h"
#include "FilterViewItemConfiguration.h"
#include "JsonParser.h"

#include <QString>

// The layout document of the filter statistics view ("%1.SetJSON" of a view set, or the CTRL method's argument):
// exactly one of a grid layout ("grid") or a tree layout ("tree"). Read and validated only; never written.
// After a failed parse isValidationFailed() tells an invalid layout from a document that could not be read.
//
// Threads: user-interface thread only; nothing is locked.
class ALARMMODELS_EXPORT FilterViewConfiguration : public JsonParser
{
public:
    explicit FilterViewConfiguration(const MsgLoggingProducer* producer);
    FilterViewConfiguration(const FilterViewConfiguration& other);
    FilterViewConfiguration& operator=(const FilterViewConfiguration& other);
    ~FilterViewConfiguration() override;

    // The whole document from its text.
    bool parse(const QString& text);
    bool parse(const QStringList& path, const QJsonValue& value);
    void reset() override;

    FilterViewItemConfiguration::FilterViewOrganizationType getType() const { return m_type; }
    const FilterGridViewConfiguration& getGridConfig() const { return m_grid; }
    const FilterTreeViewConfiguration& getTreeConfig() const { return m_tree; }

protected:
    bool validateAfterParsing(const QStringList& path) override;

private:
    bool parseGrid(const QStringList& path, const QJsonValue& value);
    bool parseTree(const QStringList& path, const QJsonValue& value);

    FilterViewItemConfiguration::FilterViewOrganizationType m_type = FilterViewItemConfiguration::Undefined;
    FilterGridViewConfiguration m_grid;
    FilterTreeViewConfiguration m_tree;
};
