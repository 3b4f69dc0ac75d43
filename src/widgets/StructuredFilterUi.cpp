/*
 * Decides which filter an editor falls back to and when it has to be shown again. setDefaultFilter
 * changes the stored filter and the use flag, getDefaultFilter turns both into a fresh copy, and
 * the concrete editor's displayFilter puts it on screen. Value editors are looked up among the
 * child widgets when needed, so no list of them is kept. Completion answers pass through a private
 * slot to the concrete editor.
 */
#include "StructuredFilterUi.h"

#include "CompletionSource.h"
#include "FilterCompletions.h"
#include "FilterRuleContainer.h"
#include "WildcardConfig.h"

StructuredFilterUi::StructuredFilterUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : QWidget(parent)
    , MsgLoggingProducer(&configuration)
    , ActionAccessUser(new ActionAccess)
    , m_configuration(configuration)
    , m_completionSource(CompletionSource::getInstance(this, configuration.getFilterWidgetConfig()))
    , m_basicFilter(&configuration)
    , m_defaultFilter(&configuration)
{
    connect(
        m_completionSource.data(), &CompletionSource::completionsReady, this, &StructuredFilterUi::completionsReady);
}

StructuredFilterUi::~StructuredFilterUi() = default;

bool StructuredFilterUi::isUseDefaultFilter() const
{
    return m_useDefaultFilter;
}

void StructuredFilterUi::setUseDefaultFilter(bool use)
{
    m_useDefaultFilter = use;
}

SourceAndFilter StructuredFilterUi::getDefaultFilter()
{
    // Starting from an empty container guarantees one in the result, even when the default filter
    // is in use but none is stored. Otherwise the chosen filter's container is copied, so callers
    // can change the result freely.
    SourceAndFilter result(new FilterRuleContainer(WildcardConfig(this), QList<FilterRuleSet>(), m_matchCase));
    const SourceAndFilter& taken = isUseDefaultFilter() ? m_defaultFilter : m_basicFilter;
    if (taken) {
        result.reset(new FilterRuleContainer(*taken));
    }
    return result;
}

void StructuredFilterUi::setDefaultFilter(const SourceAndFilter& filter, UserSettings::DefaultFilterAction action)
{
    // Read before the switch, so that Apply and Clear compare with what was on screen beforehand.
    const SourceAndFilter current = getFilter();
    switch (action) {
    case UserSettings::Keep:
        m_useDefaultFilter = true;
        break;
    case UserSettings::Reset:
        // Only the stored state changes; the editor goes on showing its present filter.
        m_useDefaultFilter = false;
        m_defaultFilter.reset();
        break;
    case UserSettings::Apply:
        m_useDefaultFilter = true;
        if (filter) {
            m_defaultFilter.reset(new FilterRuleContainer(*filter));
        } else {
            m_defaultFilter.reset();
        }
        // A filter equal to the shown one is not displayed again, because displaying also asks to
        // apply it.
        if (!filter.isFilterEqual(current)) {
            showDefaultFilter();
        }
        break;
    case UserSettings::Clear:
        // The flag stays on without a stored filter, so the default is now an empty filter.
        m_useDefaultFilter = true;
        m_defaultFilter.reset();
        if (!current.isEmpty()) {
            showDefaultFilter();
        }
        break;
    default:
        break;
    }
}

QStringList StructuredFilterUi::getInputErrors() const
{
    QStringList errors;
    for (const WFilter* editor : findChildren<WFilter*>()) {
        const QString error = editor->getInputError();
        if (!error.isEmpty())
            errors.append(QStringLiteral("%1: %2").arg(editor->getColumnId(), error));
    }
    return errors;
}

bool StructuredFilterUi::mayApplySettings() const
{
    return m_mayApplySettings;
}

void StructuredFilterUi::setMayApplySettings(bool may)
{
    m_mayApplySettings = may;
}

void StructuredFilterUi::setMatchCase(bool on)
{
    if (on == m_matchCase) {
        return;
    }
    m_matchCase = on;
    // The editors are switched before the signal, so a listener that reads them sees the new
    // setting.
    for (WFilter* editor : findChildren<WFilter*>()) {
        editor->setMatchCase(on);
    }
    emit structuredFilterChanged();
}

void StructuredFilterUi::clearFilterToBasic()
{
    QString error;
    // The result and the error text are dropped here, while showDefaultFilter logs a failure.
    displayFilter(SourceAndFilter(this), BasicFilter, error);
}

void StructuredFilterUi::clearFilterToDefault()
{
    QString error;
    displayFilter(getDefaultFilter(), DefaultFilter, error);
}

void StructuredFilterUi::completionsReady(void* consumer, const QSharedPointer<FilterCompletions>& completions)
{
    processNewCompletions(consumer, completions);
}

void StructuredFilterUi::showDefaultFilter()
{
    QString error;
    if (displayFilter(getDefaultFilter(), DefaultFilter, error) != WFilter::FilterDisplayed) {
        MSG_WARNING(this) << "error applying default filter: " << error;
    }
}
