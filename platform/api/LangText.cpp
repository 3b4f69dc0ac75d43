/*
 * Keeps texts in a vector indexed by language number. Calls without a language use the
 * process-wide active one, read at the moment of the call. A slot that was never set reads as an
 * empty text.
 */
#include "LangText.h"

#include <atomic>

namespace {
std::atomic<int>& activeLanguage()
{
    static std::atomic<int> language { 0 };
    return language;
}
} // namespace

LangText::LangText(const CharString& text)
{
    setText(text);
}

CharString LangText::getText() const
{
    return getText(getActiveLanguage());
}

CharString LangText::getText(int language) const
{
    if (language < 0 || language >= m_texts.size())
        return CharString();
    return m_texts.at(language);
}

void LangText::setText(int language, const CharString& text)
{
    if (language < 0)
        return;
    // Grows up to the wanted slot: language 2 on an empty object makes three slots, with 0 and 1
    // empty.
    if (language >= m_texts.size())
        m_texts.resize(language + 1);
    m_texts[language] = text;
}

void LangText::setText(const CharString& text)
{
    setText(getActiveLanguage(), text);
}

int LangText::getActiveLanguage()
{
    return activeLanguage().load();
}

void LangText::setActiveLanguage(int language)
{
    activeLanguage().store(language < 0 ? 0 : language);
}

bool operator==(const LangText& a, const LangText& b)
{
    // Runs over the longer vector, so trailing empty slots make no difference to equality.
    const int count = qMax(a.m_texts.size(), b.m_texts.size());
    for (int i = 0; i < count; ++i) {
        if (a.getText(i) != b.getText(i))
            return false;
    }
    return true;
}
