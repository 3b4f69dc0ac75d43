#pragma once

#include "AlarmModelsExport.h"
#include "JsonParser.h"

#include <QVariantList>
#include <QVariantMap>

// A free-form JSON object kept as a tree of QVariant values (strings, bools, numbers as double, lists, maps), so
// that a plug-in or the host can ask for an option by name without JSON code of its own. parse neither clears the
// map nor the error text: call reset() first for a fresh object.
//
// Threads: filled once in the UI thread while the owning configuration is read, only read afterwards; no locks.
class ALARMMODELS_EXPORT SpecificOptions : public JsonParser
{
public:
    explicit SpecificOptions(const MsgLoggingProducer* parent);
    SpecificOptions(const SpecificOptions& other);
    SpecificOptions(SpecificOptions&& other);
    SpecificOptions& operator=(const SpecificOptions& other);
    SpecificOptions& operator=(SpecificOptions&& other);
    ~SpecificOptions() override;

    void reset() override;
    // Merges the members of a JSON object into the map; true when no error text is set afterwards.
    virtual bool parse(const QStringList& path, const QJsonValue& value);

    // The top-level option, or an invalid QVariant when there is none.
    QVariant getOption(const QString& name) const { return m_options.value(name); }
    const QVariantMap& getOptions() const { return m_options; }

    // Compares the options only, not the parse state.
    bool operator==(const SpecificOptions& other) const { return m_options == other.m_options; }
    bool operator!=(const SpecificOptions& other) const { return !(*this == other); }

private:
    QVariantList parseArray(const QStringList& path, const QJsonArray& array) const;
    QVariantMap parseObject(const QStringList& path, const QJsonObject& object) const;
    QVariant parseValue(const QStringList& path, const QJsonValue& value) const;

    QVariantMap m_options;
};
