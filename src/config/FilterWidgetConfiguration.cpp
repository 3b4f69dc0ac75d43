/*
 * Reads the options of the filter panel from one JSON object. parse() looks up each key in a table
 * of member functions; plain values go straight into their member, while the two maps, builder
 * options and completions, are filled entry by entry. A failing entry ends its method at once but
 * leaves the entries before it in place, so the values are complete only if parse() returned true,
 * which the valid flag records.
 */
#include "FilterWidgetConfiguration.h"

FilterWidgetConfiguration::FilterWidgetConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
{
}

FilterWidgetConfiguration::FilterWidgetConfiguration(const FilterWidgetConfiguration& other) = default;
FilterWidgetConfiguration::FilterWidgetConfiguration(FilterWidgetConfiguration&& other) = default;
FilterWidgetConfiguration& FilterWidgetConfiguration::operator=(const FilterWidgetConfiguration& other) = default;
FilterWidgetConfiguration& FilterWidgetConfiguration::operator=(FilterWidgetConfiguration&& other) = default;
FilterWidgetConfiguration::~FilterWidgetConfiguration() = default;

bool FilterWidgetConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    static const ParseMethods<FilterWidgetConfiguration> methods {
        { QStringLiteral("builderOptions"), &FilterWidgetConfiguration::parseBuilderOptions },
        { QStringLiteral("completerLib"), &FilterWidgetConfiguration::parseCompleterLib },
        { QStringLiteral("completions"), &FilterWidgetConfiguration::parseCompletions },
        { QStringLiteral("masterCompleterFunc"), &FilterWidgetConfiguration::parseMasterCompleterFunc },
        { QStringLiteral("noSourceFiltersUi"), &FilterWidgetConfiguration::parseNoSourceFiltersUi },
        { QStringLiteral("slaveCompleterFunc"), &FilterWidgetConfiguration::parseSlaveCompleterFunc },
        { QStringLiteral("widgetBuilder"), &FilterWidgetConfiguration::parseWidgetBuilder },
    };
    const bool ok = parseJsonObject(this, path, value, methods);
    setValid(ok);
    return ok;
}

// Both maps have to be emptied here: the parse methods only add or replace single names, so names
// from an earlier document would otherwise remain beside the new ones.
void FilterWidgetConfiguration::reset()
{
    JsonParser::reset();
    m_widgetBuilder.clear();
    m_completerLib.clear();
    m_masterCompleterFunc.clear();
    m_slaveCompleterFunc.clear();
    m_completions.clear();
    m_widgetBuilderOptions.clear();
    m_noSourceFiltersUi = false;
}

bool FilterWidgetConfiguration::parseBuilderOptions(const QStringList& path, const QJsonValue& value)
{
    QJsonObject json;
    if (!jsonValueToObject(path, value, json)) {
        return false;
    }
    for (auto member = json.constBegin(); member != json.constEnd(); ++member) {
        QString option;
        // The option's name is appended to the path, so an error points at the single option and
        // not at the whole object. Every option value is read as text.
        if (!jsonValueToNative(path + QStringList(member.key()), member.value(), option)) {
            return false;
        }
        m_widgetBuilderOptions.insert(member.key(), option);
    }
    return true;
}

bool FilterWidgetConfiguration::parseCompleterLib(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_completerLib);
}

bool FilterWidgetConfiguration::parseCompletions(const QStringList& path, const QJsonValue& value)
{
    QJsonObject json;
    if (!jsonValueToObject(path, value, json)) {
        return false;
    }
    for (auto member = json.constBegin(); member != json.constEnd(); ++member) {
        const QStringList memberPath = path + QStringList(member.key());
        // operator[] creates the entry if the name is new, so a name whose array is empty is still
        // known, with an empty list. The entry also exists when the array check below fails.
        QStringList& texts = m_completions[member.key()];
        texts.clear();
        QJsonArray array;
        if (!jsonValueToArray(memberPath, member.value(), array)) {
            return false;
        }
        for (int i = 0; i < array.size(); ++i) {
            QString text;
            // The path gets the name and the zero-based index: a bad third text of the list
            // "users" is reported below "users" as "2".
            if (!jsonValueToNative(memberPath + QStringList(QString::number(i)), array.at(i), text)) {
                return false;
            }
            texts.append(text);
        }
        // Sorted once the list is complete. Ignoring case, "beta", "Alpha", "Gamma" become
        // "Alpha", "beta", "Gamma"; a case-sensitive sort would put "beta" last.
        texts.sort(Qt::CaseInsensitive);
    }
    return true;
}

bool FilterWidgetConfiguration::parseMasterCompleterFunc(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_masterCompleterFunc);
}

bool FilterWidgetConfiguration::parseNoSourceFiltersUi(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_noSourceFiltersUi);
}

bool FilterWidgetConfiguration::parseSlaveCompleterFunc(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_slaveCompleterFunc);
}

bool FilterWidgetConfiguration::parseWidgetBuilder(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_widgetBuilder);
}
