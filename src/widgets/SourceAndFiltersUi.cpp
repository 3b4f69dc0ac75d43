/*
 * Sits between the panel's parts and the screen that hosts it: calls go down to whichever part is
 * set, and signals come up through the connections made when a part is handed in. The forwarding
 * methods test the part's pointer first, so a panel with a part left out still answers, with a
 * fallback where a result is due. The central path is getFilter(), where the structured part
 * supplies the conditions and the source part then writes its settings into the same object. A
 * user's Apply has to pass refuseUnreadInput() before applyStructuredFilter is emitted.
 */
#include "SourceAndFiltersUi.h"

#include "AlarmScreenConfiguration.h"
#include "FilterRuleContainer.h"
#include "QuickFilterEditor.h"
#include "SourceUi.h"
#include "WildcardConfig.h"

// Creates no parts: the three part pointers start null, and the fallbacks apply until the setters
// below are called.
SourceAndFiltersUi::SourceAndFiltersUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : QWidget(parent)
    , MsgLoggingProducer(&configuration)
{
}

SourceAndFiltersUi::~SourceAndFiltersUi() = default;

bool SourceAndFiltersUi::isOldMetadaVisible() const
{
    return false;
}

void SourceAndFiltersUi::adjustForMode(Constants::SourceMode) { }

QString SourceAndFiltersUi::prepareArchiveMode(const QDateTime& start, const QDateTime& end, const QStringList& systems)
{
    // Without a source part there is no time range to switch, so the caller gets a reason instead
    // of the empty text that stands for success.
    if (m_sourceUi == nullptr) {
        return tr("as EWO doesn't contains source control, archive mode can't be set");
    }
    return m_sourceUi->prepareArchiveMode(start, end, systems);
}

void SourceAndFiltersUi::prepareOnlineMode()
{
    if (m_sourceUi != nullptr) {
        m_sourceUi->prepareOnlineMode();
    }
}

void SourceAndFiltersUi::displaySourceState(Constants::SourceState state)
{
    if (m_sourceUi != nullptr) {
        m_sourceUi->displaySourceState(state);
    }
}

void SourceAndFiltersUi::displaySourceCounts(unsigned int totalRead, unsigned int matching)
{
    if (m_sourceUi != nullptr) {
        m_sourceUi->displaySourceCounts(totalRead, matching);
    }
}

Qt::TimeSpec SourceAndFiltersUi::getTimeSpec()
{
    return m_timeSpec;
}

// The copy in m_timeSpec lets getTimeSpec() answer without a source part. Only the source part
// present now is told; setSourceUi() does not pass the stored value on, so set the part first.
void SourceAndFiltersUi::setTimeSpec(Qt::TimeSpec spec)
{
    m_timeSpec = spec;
    if (m_sourceUi != nullptr) {
        m_sourceUi->setTimeSpec(spec);
    }
}

void SourceAndFiltersUi::connectedSystemsChanged(const QStringList& systems)
{
    if (m_sourceUi != nullptr) {
        m_sourceUi->connectedSystemsChanged(systems);
    }
    if (m_structuredFilterUi != nullptr) {
        m_structuredFilterUi->connectedSystemsChanged(systems);
    }
}

// Only stores the names; they take effect at the next getFilter(), and no change signal is
// emitted.
void SourceAndFiltersUi::setFixedDpNames(const QStringList& dpNames)
{
    m_fixedDpNames = dpNames;
}

bool SourceAndFiltersUi::isUseDefaultFilter() const
{
    return m_structuredFilterUi != nullptr && m_structuredFilterUi->isUseDefaultFilter();
}

void SourceAndFiltersUi::setUseDefaultFilter(bool use)
{
    if (m_structuredFilterUi != nullptr) {
        m_structuredFilterUi->setUseDefaultFilter(use);
    }
}

SourceAndFilter SourceAndFiltersUi::getFilter()
{
    SourceAndFilter result(this);
    if (m_structuredFilterUi != nullptr) {
        result = m_structuredFilterUi->getFilter();
    } else {
        // Without an editor the filter gets an empty list of rule sets, so it carries no
        // structured conditions and only the case setting.
        result.reset(new FilterRuleContainer(WildcardConfig(this), QList<FilterRuleSet>(), m_matchCase));
    }
    if (m_sourceUi != nullptr) {
        m_sourceUi->addToFilter(result);
    }
    // Tested last, after both parts have filled the filter, so a system chosen in either one wins.
    // With fixed names "A" and "B" and no system selected, the filter gets both names; with one
    // system selected they are left out.
    if (result.getSystems().isEmpty() && !m_fixedDpNames.isEmpty()) {
        result.setDpNames(m_fixedDpNames);
    }
    return result;
}

SourceAndFilter SourceAndFiltersUi::getDefaultFilter()
{
    return m_structuredFilterUi != nullptr ? m_structuredFilterUi->getDefaultFilter() : SourceAndFilter(this);
}

void SourceAndFiltersUi::setDefaultFilter(const SourceAndFilter& filter, UserSettings::DefaultFilterAction action)
{
    if (m_structuredFilterUi != nullptr) {
        m_structuredFilterUi->setDefaultFilter(filter, action);
    }
}

WFilter::FilterDisplayResult SourceAndFiltersUi::displayFilter(
    const SourceAndFilter& filter, StructuredFilterUi::FilterType type, QString& error)
{
    if (m_structuredFilterUi != nullptr) {
        return m_structuredFilterUi->displayFilter(filter, type, error);
    }
    // An empty filter loses nothing when there is no editor, so it is merely reported as not
    // displayed and `error` stays untouched. A filter with content would go unseen, which is an
    // error.
    if (filter.isEmpty()) {
        return WFilter::FilterNotDisplayed;
    }
    error = tr("there is no editor to display content of structured filter");
    return WFilter::FilterDisplayError;
}

void SourceAndFiltersUi::compareWithFilter(const SourceAndFilter& filter, bool applied)
{
    if (m_sourceUi != nullptr) {
        m_sourceUi->compareWithFilter(filter, applied);
    }
    if (m_structuredFilterUi != nullptr) {
        m_structuredFilterUi->compareWithFilter(filter, applied);
    }
    // Runs after the parts have compared their own share, because equality of the whole needs
    // both. If only the time range differs, the structured editor is told false as well. The flag
    // passed on is true when the panel matches the filter, not when it was modified.
    const bool equal = getFilter().isEqual(filter);
    if (m_sourceUi != nullptr) {
        m_sourceUi->displayFilterModified(equal);
    }
    if (m_structuredFilterUi != nullptr) {
        m_structuredFilterUi->displayFilterModified(equal);
    }
}

// A true result obliges the caller to stop; nothing here blocks the later emit. Without a
// structured editor the error list is empty and nothing is refused.
bool SourceAndFiltersUi::refuseUnreadInput()
{
    // A filter that silently lacks a condition the user typed would show alarms the user meant to hide.
    const QStringList errors = m_structuredFilterUi != nullptr ? m_structuredFilterUi->getInputErrors() : QStringList();
    if (errors.isEmpty()) {
        return false;
    }
    // One text serves both the log and the signal: the errors "a" and "b" become "a; b".
    const QString reason = errors.join(QStringLiteral("; "));
    MSG_WARNING(this) << "Filter not applied: " << reason;
    emit filterNotApplied(reason);
    return true;
}

void SourceAndFiltersUi::setAppliedQuickFilter(const QuickCellFilter& filter)
{
    if (m_quickFilterEditor != nullptr) {
        m_quickFilterEditor->setAppliedFilter(filter);
    }
}

void SourceAndFiltersUi::clearQuickFilter()
{
    if (m_quickFilterEditor != nullptr) {
        m_quickFilterEditor->clear();
    }
}

void SourceAndFiltersUi::setQuickFilterEditor(QuickFilterEditor* editor)
{
    m_quickFilterEditor = editor;
    if (editor != nullptr) {
        connect(editor, &QuickFilterEditor::filterModified, this, &SourceAndFiltersUi::quickFilterChanged);
    }
}

void SourceAndFiltersUi::setSourceUi(SourceUi* source)
{
    // Handing in the same part again must not delete it.
    if (m_sourceUi != nullptr && m_sourceUi != source) {
        // Deletion is deferred because this call may come from a signal of the old part itself.
        // Until the event loop deletes it, its connections still stand.
        m_sourceUi->deleteLater();
    }
    m_sourceUi = source;
    if (source != nullptr) {
        connect(source, &SourceUi::changed, this, &SourceAndFiltersUi::structuredFilterChanged);
        // Unlike the other two signals, which are passed straight on, Apply ends in a slot: the
        // filter must first be checked and collected from both parts.
        connect(source, &SourceUi::apply, this, &SourceAndFiltersUi::applyFilterRequest);
        connect(source, &SourceUi::abortQuery, this, &SourceAndFiltersUi::abortQuery);
    }
}

void SourceAndFiltersUi::setStructuredFilterUI(StructuredFilterUi* structured)
{
    if (m_structuredFilterUi != nullptr && m_structuredFilterUi != structured) {
        m_structuredFilterUi->deleteLater();
    }
    m_structuredFilterUi = structured;
    if (structured != nullptr) {
        connect(structured, &StructuredFilterUi::structuredFilterChanged, this,
            &SourceAndFiltersUi::structuredFilterChanged);
        connect(structured, &StructuredFilterUi::applyStructuredFilter, this,
            &SourceAndFiltersUi::requestToApplyStructuredFilter);
        connect(
            structured, &StructuredFilterUi::filterActionRequested, this, &SourceAndFiltersUi::filterActionRequested);
    }
}

void SourceAndFiltersUi::applyFilterRequest()
{
    if (refuseUnreadInput()) {
        return;
    }
    // getFilter() is virtual, so a derived panel's own filter is what gets applied here.
    emit applyStructuredFilter(getFilter(), StructuredFilterUi::UserFilter);
}

void SourceAndFiltersUi::requestToApplyStructuredFilter(SourceAndFilter filter, int type)
{
    // The type is tested first, so for any type other than UserFilter the editors are not asked
    // and unread input does not hold the filter back.
    if (type == StructuredFilterUi::UserFilter && refuseUnreadInput()) {
        return;
    }
    if (m_sourceUi != nullptr) {
        m_sourceUi->addToFilter(filter);
    }
    emit applyStructuredFilter(filter, type);
}
