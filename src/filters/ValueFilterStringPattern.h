#pragma once

#include "ValueFilter.h"

#include <QVector>

// String-pattern filter ("pattern"): one line of wildcard tokens separated by ";" or ","; a value passes when it
// matches any token. The archive query builders and the plug-ins read the tokens through getStringPatterns. UI thread
// only; nothing is locked.
class ALARMMODELS_EXPORT ValueFilterStringPattern : public ValueFilter
{
public:
    ValueFilterStringPattern(
        const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase);
    ValueFilterStringPattern(const ValueFilterStringPattern& other);
    ValueFilterStringPattern(ValueFilterStringPattern&& other);
    ~ValueFilterStringPattern() override;

    static QString jsonTypeName();

    QString getJsonTypeName() const override;
    bool isEqual(const ValueFilter* other) const override;
    bool parse(const QStringList& path, const QJsonValue& value) override;
    // Rebuilds the rules when the flag changes.
    void setMatchCase(bool matchCase) override;
    QString toString() const override;

    // A text longer than this builds no rules: compiling a longer pattern would hold the UI thread for seconds. Typed
    // patterns hold a few dozen characters.
    static constexpr int MaxFilterTextLength = 4096;
    // The error for a filter text of this length: empty unless it is longer than MaxFilterTextLength. The quick
    // filter refuses its texts with it too.
    static QString filterTextLengthError(int length);

    // Keeps the text in any case; true when at least one rule was built from it. A text longer than
    // MaxFilterTextLength is refused with a Warning and the error text.
    bool setFilterText(const QString& text);
    QString getFilterText() const { return m_filterText; }

    // The tokens in the standard wildcard syntax ("*", "?", "\" escape, "[...]"), in text order, empty ones left out.
    QVector<QString> getStringPatterns() const;

protected:
    QJsonValue filterToJson(const QStringList& path) override;
    const QVector<QChar>& getSeparatorChars() const;

private:
    QString m_filterText;
};
