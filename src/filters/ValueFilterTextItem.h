#pragma once

#include "AlarmModelsExport.h"
#include "FilterRule.h"
#include "JsonWriterParser.h"

#include <QJsonObject>
#include <QMap>
#include <QSharedPointer>
#include <QString>

// One item of a text filter: a text applied exactly, as a wildcard pattern or as a regular expression, optionally
// negated. UI thread only; nothing is locked.
class ALARMMODELS_EXPORT ValueFilterTextItem : public JsonWriterParser
{
    friend class ValueFilterText;

public:
    enum MatchMethods { Exact = 0, Wildcard = 1, Regex = 2 };

    ValueFilterTextItem(const MsgLoggingProducer* parent, const QString& text, MatchMethods method, bool negate);
    ValueFilterTextItem(const ValueFilterTextItem& other);
    ValueFilterTextItem(ValueFilterTextItem&& other);
    ValueFilterTextItem& operator=(const ValueFilterTextItem& other);
    ValueFilterTextItem& operator=(ValueFilterTextItem&& other);
    ~ValueFilterTextItem() override;

    QString getText() const { return m_text; }
    MatchMethods getMatchMethod() const { return m_method; }
    bool isNegate() const { return m_negate; }

    // Null when the text is not a valid expression; the error text then says why.
    QSharedPointer<FilterRule> buildRule(bool matchCase);

    bool parse(const QStringList& path, const QJsonValue& value);
    QJsonValue toJson(const QStringList& path) override;
    QString toString() const;

    bool operator==(const ValueFilterTextItem& other) const;

protected:
    bool validateAfterParsing(const QStringList& path) override;

private:
    explicit ValueFilterTextItem(const MsgLoggingProducer* parent);

    static const JsonWriterParser::MethodTable<ValueFilterTextItem> getAllJsonMethods();

    bool parseText(const QStringList& path, const QJsonValue& value);
    bool parseMethod(const QStringList& path, const QJsonValue& value);
    bool parseNegate(const QStringList& path, const QJsonValue& value);
    bool writeText(const QStringList& path, const QString& key, QJsonObject& target);
    bool writeMethod(const QStringList& path, const QString& key, QJsonObject& target);
    bool writeNegate(const QStringList& path, const QString& key, QJsonObject& target);

    QString m_text;
    MatchMethods m_method = Exact;
    bool m_negate = false;
};
