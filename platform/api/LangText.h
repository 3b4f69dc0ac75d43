#pragma once

#include "CharString.h"
#include "OaStubExport.h"

#include <QVector>

// One text per project language. getText() gives the text of the active language, which the simulated project sets
// (setActiveLanguage, atomic: readable from any thread). A value class without shared mutable state.
class OASTUB_EXPORT LangText
{
public:
    LangText() = default;
    // The same text for the active language.
    explicit LangText(const CharString& text);

    CharString getText() const;
    CharString getText(int language) const;
    void setText(int language, const CharString& text);
    void setText(const CharString& text); // active language
    // Number of language slots that hold a text (set or empty).
    int getNumberOfLanguages() const { return m_texts.size(); }

    static int getActiveLanguage();
    static void setActiveLanguage(int language);

    friend bool operator==(const LangText& a, const LangText& b);
    friend bool operator!=(const LangText& a, const LangText& b) { return !(a == b); }

private:
    QVector<CharString> m_texts;
};
