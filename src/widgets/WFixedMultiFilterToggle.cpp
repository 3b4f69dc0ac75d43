/*
 * Maps clicks on registered buttons to the include flags of a shared group of predefined filters,
 * and a group given to setFilter back to flags and buttons. addButton must tie a button to a
 * member's kind before either direction reaches it. Both paths change flags through
 * setFilterState, which emits filterChanged only for clicks that change something.
 */
#include "WFixedMultiFilterToggle.h"

WFixedMultiFilterToggle::WFixedMultiFilterToggle(
    const WildcardConfig& wildcards, const QSharedPointer<ValueFilterFixedMulti>& filter, QWidget* parent)
    : WFilter(wildcards, filter->getValueId(), filter->getSource(), parent)
    , m_filter(filter)
{
}

WFixedMultiFilterToggle::~WFixedMultiFilterToggle() = default;

QSharedPointer<ValueFilter> WFixedMultiFilterToggle::getFilter(bool matchCase)
{
    auto copy = QSharedPointer<ValueFilterFixedMulti>::create(*m_filter);
    // The case flag goes to the new group object; setFilter and setMatchCase set it on the shared
    // one.
    copy->setMatchCase(matchCase);
    return copy;
}

bool WFixedMultiFilterToggle::setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error)
{
    // Runs before the cast because it also refuses null and is what fills error for a wrong
    // property or side.
    if (!isPropertyMatch(filter, error))
        return false;
    const QSharedPointer<ValueFilterFixedMulti> multi = filter.dynamicCast<ValueFilterFixedMulti>();
    if (!multi || !multi->isCompatible(*m_filter))
        return false;
    m_filter->setMatchCase(matchCase);
    for (const QSharedPointer<ValueFilterFixed>& member : multi->getFilters()) {
        setFilterState(member->getKind(), member->isInclude(), false);
        const QPointer<QAbstractButton> button = m_buttons.value(member->getKind());
        // setChecked emits no clicked signal, so this does not come back through buttonClicked.
        if (button)
            button->setChecked(member->isInclude());
    }
    return true;
}

void WFixedMultiFilterToggle::setMatchCase(bool matchCase)
{
    m_filter->setMatchCase(matchCase);
}

QString WFixedMultiFilterToggle::getColumnId() const
{
    return m_filter->getValueId();
}

Constants::ValueSource WFixedMultiFilterToggle::getSource()
{
    return m_filter->getSource();
}

bool WFixedMultiFilterToggle::addButton(QAbstractButton* button, const QString& kind)
{
    for (const QSharedPointer<ValueFilterFixed>& member : m_filter->getFilters()) {
        if (member->getKind() == kind) {
            // A kind has one button: a replaced one is disconnected, while registering the same
            // button again keeps its single connection through Qt::UniqueConnection.
            const QPointer<QAbstractButton> previous = m_buttons.value(kind);
            if (previous && previous != button)
                disconnect(previous, &QAbstractButton::clicked, this, &WFixedMultiFilterToggle::buttonClicked);
            m_buttons.insert(kind, button);
            connect(
                button, &QAbstractButton::clicked, this, &WFixedMultiFilterToggle::buttonClicked, Qt::UniqueConnection);
            return true;
        }
    }
    MSG_CRITICAL(this) << "WFixedMultiFilterToggle::addButton(): unknown filter kind " << kind;
    return false;
}

void WFixedMultiFilterToggle::buttonClicked(bool)
{
    QObject* origin = sender();
    // The whole map is searched, so a button registered for two kinds sets both members.
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it) {
        if (it.value() && it.value() == origin)
            setFilterState(it.key(), it.value()->isChecked(), true);
    }
}

void WFixedMultiFilterToggle::setFilterState(const QString& kind, bool include, bool notify)
{
    for (const QSharedPointer<ValueFilterFixed>& member : m_filter->getFilters()) {
        if (member->getKind() != kind)
            continue;
        if (member->isInclude() != include) {
            member->setInclude(include);
            if (notify)
                emit filterChanged();
        }
        return;
    }
}
