#pragma once

#include "AlarmModelsExport.h"
#include "JsonParser.h"

#include <QChar>

// The two wildcard characters of user patterns (zero or more characters, default "*"; exactly one character,
// default "?") and the editors' flag alwaysShowNonEmpty. processPattern rewrites a pattern written with the
// configured characters into the standard "*"/"?" syntax, where "\" escapes a character; the standard characters
// that are not configured are escaped so that they match literally. Read from the "wildcards" object of the
// alarm-screen configuration; everywhere else default-constructed.
//
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT WildcardConfig : public JsonParser
{
public:
    explicit WildcardConfig(const MsgLoggingProducer* producer);
    WildcardConfig(const WildcardConfig& other);
    WildcardConfig(WildcardConfig&& other);
    WildcardConfig& operator=(const WildcardConfig& other);
    WildcardConfig& operator=(WildcardConfig&& other);
    ~WildcardConfig() override;

    // Compares the characters and the flag; parse state and log buffer take no part.
    bool operator==(const WildcardConfig& other) const;
    bool operator!=(const WildcardConfig& other) const { return !(*this == other); }

    bool parse(const QStringList& path, const QJsonValue& value);
    void reset() override;

    QChar getMatchZeroOrMoreChars() const { return m_matchZeroOrMoreChars; }
    QChar getMatchSingleChar() const { return m_matchSingleChar; }
    bool isAlwaysShowNonEmpty() const { return m_alwaysShowNonEmpty; }

    // The pattern in standard wildcard syntax; a lone "*" becomes empty (no restriction).
    QString processPattern(const QString& pattern) const;

protected:
    bool validateAfterParsing(const QStringList& path) override;

private:
    // Position of the last unescaped closing character after position; a value not above position if none.
    int findClosingBracket(const QString& text, int position, const QChar& closing, const QChar& escape) const;

    bool parseSinglCharString(const QStringList& path, const QJsonValue& value, QChar& target);
    bool parseMatchZeroOrMoreChars(const QStringList& path, const QJsonValue& value);
    bool parseMatchSingleChar(const QStringList& path, const QJsonValue& value);
    bool parseAlwaysShowNonEmpty(const QStringList& path, const QJsonValue& value);

    static const QChar m_normalMatchZeroOrMore;
    static const QChar m_normalMatchSingle;

    QChar m_matchZeroOrMoreChars;
    QChar m_matchSingleChar;
    bool m_alwaysShowNonEmpty = false;
};
