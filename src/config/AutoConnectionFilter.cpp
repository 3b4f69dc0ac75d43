/*
 * Decides by wildcard lists whether a system name qualifies for automatic connection, with both
 * lists going through the same whole-name match helper.
 */
#include "AutoConnectionFilter.h"

namespace {
// An empty list matches nothing and gives false.
bool anyMatches(const QList<QRegExp>& patterns, const QString& text)
{
    for (const QRegExp& pattern : patterns) {
        if (pattern.exactMatch(text)) {
            return true;
        }
    }
    return false;
}
} // namespace

AutoConnectionFilter::AutoConnectionFilter() = default;
AutoConnectionFilter::AutoConnectionFilter(const AutoConnectionFilter& other) = default;
AutoConnectionFilter::AutoConnectionFilter(AutoConnectionFilter&& other) = default;
AutoConnectionFilter& AutoConnectionFilter::operator=(const AutoConnectionFilter& other) = default;
AutoConnectionFilter& AutoConnectionFilter::operator=(AutoConnectionFilter&& other) = default;
AutoConnectionFilter::~AutoConnectionFilter() = default;

void AutoConnectionFilter::clear()
{
    m_includes.clear();
    m_excludes.clear();
}

bool AutoConnectionFilter::operator==(const AutoConnectionFilter& other) const
{
    return m_excludes == other.m_excludes && m_includes == other.m_includes;
}

bool AutoConnectionFilter::isSystemToBeAutoConnected(const QString& systemName) const
{
    // With include "Plant*" and exclude "PlantTest*", "Plant2" passes, "PlantTest1" is stopped by
    // the first test, and "Other" fails the second.
    return !anyMatches(m_excludes, systemName) && anyMatches(m_includes, systemName);
}
