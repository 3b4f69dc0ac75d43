#include "Color.h"

#include <QSet>

namespace {

// The names of an alias search, joined by ':'; a long one by its first names and the count, so that a loop through
// thousands of names is still one readable line.
QString stackText(const QStringList& searchStack)
{
    const int shown = 10;
    if (searchStack.size() <= shown)
        return searchStack.join(QLatin1Char(':'));
    return QStringLiteral("%1:... (%2 names)")
        .arg(searchStack.mid(0, shown).join(QLatin1Char(':')))
        .arg(searchStack.size());
}

} // namespace

Color::Color(const MsgLoggingProducer* parent)
    : MsgLoggingProducer(parent)
{
}

Color::Color(const MsgLoggingProducer* parent, const QString& name)
    : MsgLoggingProducer(parent)
    , m_name(name)
{
}

Color::Color(const MsgLoggingProducer* parent, const QString& name, const QString& aliasName)
    : MsgLoggingProducer(parent)
    , m_name(name)
{
    addAliasColor(aliasName, -1);
}

Color::Color(const MsgLoggingProducer* parent, const QString& name, const QColor& color)
    : MsgLoggingProducer(parent)
    , m_name(name)
{
    addColor(color, -1);
}

void Color::addColor(const QColor& color, int duration)
{
    m_entries.append(QSharedPointer<ColorEntry>::create(this, color, duration));
}

void Color::addAliasColor(const QString& aliasName, int duration)
{
    m_entries.append(QSharedPointer<ColorEntry>::create(this, aliasName, duration));
}

QColor Color::getActiveColor() const
{
    if (m_activeEntry < 0 || m_activeEntry >= m_entries.size())
        return QColor();
    return m_entries.at(m_activeEntry)->getColor();
}

int Color::getActiveColorDuration() const
{
    if (m_activeEntry < 0 || m_activeEntry >= m_entries.size())
        return 0;
    return m_entries.at(m_activeEntry)->getDuration();
}

bool Color::dynamicColorTick()
{
    if (m_entries.size() < 2)
        return false;
    // An entry without a duration (a list of fixed colours) never hands over; not counting keeps the counter bounded.
    const int duration = getActiveColorDuration();
    if (duration < 1)
        return false;
    if (++m_tickCounter != duration)
        return false;
    goToNextColor();
    return true;
}

void Color::goToNextColor()
{
    m_tickCounter = 0;
    m_activeEntry = m_entries.isEmpty() ? 0 : (m_activeEntry + 1) % m_entries.size();
}

bool Color::isAlias() const
{
    return m_entries.size() == 1 && m_entries.first()->isAliasEntry();
}

void Color::ensureNotEmpty()
{
    if (m_entries.isEmpty())
        addColor(QColor::fromRgb(0, 0, 0, 255), -1);
}

void Color::resolveAliases(const QMap<QString, QSharedPointer<Color>>& colors)
{
    for (const QSharedPointer<ColorEntry>& entry : qAsConst(m_entries)) {
        if (!entry->isAliasEntry())
            continue;
        QStringList searchStack;
        entry->findColorForAlias(colors, searchStack);
    }
}

Color::ColorEntry::ColorEntry(const MsgLoggingProducer* parent)
    : MsgLoggingProducer(parent)
    , m_duration(-1)
    , m_isColor(false)
{
}

Color::ColorEntry::ColorEntry(const MsgLoggingProducer* parent, const QColor& color, int duration)
    : MsgLoggingProducer(parent)
    , m_color(color)
    , m_duration(duration)
    , m_isColor(true)
{
}

Color::ColorEntry::ColorEntry(const MsgLoggingProducer* parent, const QString& aliasName, int duration)
    : MsgLoggingProducer(parent)
    , m_aliasName(aliasName)
    , m_duration(duration)
    , m_isColor(false)
{
}

void Color::ColorEntry::findColorForAlias(
    const QMap<QString, QSharedPointer<Color>>& colors, QStringList& searchStack) const
{
    // Iterative, so that a chain of any length cannot overflow the stack; `searched` mirrors the stack for
    // constant-time loop checks. `chain` holds the entries that wait for the colour found at the end.
    if (m_unresolvable)
        return;
    QSet<QString> searched(searchStack.cbegin(), searchStack.cend());
    QVector<const ColorEntry*> chain;
    const ColorEntry* entry = this;
    QColor found;
    while (true) {
        chain.append(entry);
        const QString& aliasName = entry->m_aliasName;
        if (searched.contains(aliasName)) {
            MSG_CRITICAL(this) << "infinite loop detected while searching for alias: " << aliasName
                               << ", search stack is " << stackText(searchStack);
            break;
        }
        searchStack.append(aliasName);
        searched.insert(aliasName);
        const QSharedPointer<Color> target = colors.value(aliasName);
        if (!target) {
            MSG_CRITICAL(this) << "alias '" << aliasName << "' is not found in loaded colors";
            break;
        }
        if (target->m_entries.isEmpty())
            break;
        const ColorEntry* first = target->m_entries.first().data();
        if (first->isAliasEntry() && !first->m_color.isValid()) {
            // A chain that failed before fails again: it was reported once, and walking it again would make
            // resolving a long chain quadratic.
            if (first->m_unresolvable)
                break;
            entry = first;
            continue;
        }
        found = first->m_color;
        break;
    }
    for (const ColorEntry* waiting : qAsConst(chain)) {
        if (found.isValid())
            waiting->m_color = found;
        else
            waiting->m_unresolvable = true;
    }
}
