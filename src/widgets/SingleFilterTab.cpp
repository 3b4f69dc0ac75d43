#include "SingleFilterTab.h"

#include "AlarmScreenConfiguration.h"
#include "CompletionSource.h"
#include "FilterCompletions.h"
#include "SourceAndFiltersUiFactory.h"
#include "WildcardConfig.h"
#include "ui_SingleFilterTab.h"

#include <QVBoxLayout>

SingleFilterTab::SingleFilterTab(const MsgLoggingProducer* producer, unsigned int number, QWidget* parent)
    : QWidget(parent)
    , MsgLoggingProducer(producer)
    , m_ui(new Ui::SingleFilterTab)
    , m_filterNumber(number)
{
    m_ui->setupUi(this);
    connect(m_ui->radioButtonInclude, &QRadioButton::toggled, this, &SingleFilterTab::exclusivityChanged);
}

SingleFilterTab::~SingleFilterTab()
{
    delete m_ui;
}

QString SingleFilterTab::getName() const
{
    return QStringLiteral("Filter #%1: %2")
        .arg(m_filterNumber)
        .arg(m_ui->radioButtonInclude->isChecked() ? QStringLiteral("Include") : QStringLiteral("Exclude"));
}

void SingleFilterTab::configure(
    const AlarmScreenConfiguration& configuration, QSharedPointer<CompletionSource>& source, QStringList& properties)
{
    m_completionSource = source;
    SourceAndFiltersUiFactory factory(this);
    QWidget* const page = factory.buildStructuredFilterPageUi(configuration, properties);
    if (page == nullptr) {
        return;
    }
    page->setParent(m_ui->filtersContainer);
    m_ui->filtersContainer->layout()->addWidget(page);
    for (WFilter* editor : editors()) {
        connect(editor, &WFilter::filterChanged, this, &SingleFilterTab::filterChanged);
    }
}

WFilter::FilterDisplayResult SingleFilterTab::displayRuleSet(const FilterRuleSet& set, bool matchCase, QString& error)
{
    const QList<WFilter*> tabEditors = editors();
    const QList<QSharedPointer<ValueFilter>>& filters = set.getValueFilters();
    int shown = 0;
    for (const QSharedPointer<ValueFilter>& filter : filters) {
        bool taken = false;
        for (WFilter* editor : tabEditors) {
            if (editor->getColumnId() != filter->getValueId() || editor->getSource() != filter->getSource()) {
                continue;
            }
            QString editorError;
            if (editor->setFilter(filter, matchCase, editorError)) {
                taken = true;
                break;
            }
            if (!editorError.isEmpty()) {
                error = QStringLiteral("error displaying filter for '%1': %2").arg(filter->getValueId(), editorError);
                return WFilter::FilterDisplayError;
            }
        }
        if (taken) {
            ++shown;
        } else {
            MSG_WARNING(this) << "No widget found to display filter [" << filter->toString() << "]";
        }
    }
    if (set.isInclude()) {
        m_ui->radioButtonInclude->setChecked(true);
    } else {
        m_ui->radioButtonExclude->setChecked(true);
    }
    if (shown == filters.size()) {
        return WFilter::FilterDisplayed;
    }
    return shown > 0 ? WFilter::FilterPartlyDisplayed : WFilter::FilterNotDisplayed;
}

FilterRuleSet SingleFilterTab::getFilterSet(bool matchCase)
{
    FilterRuleSet set(WildcardConfig(this), m_ui->radioButtonInclude->isChecked(), matchCase);
    for (WFilter* editor : editors()) {
        const QSharedPointer<ValueFilter> filter = editor->getFilter(matchCase);
        if (filter) {
            set.addValueFilter(filter);
        }
    }
    return set;
}

QStringList SingleFilterTab::getInputErrors() const
{
    QStringList errors;
    for (const WFilter* editor : editors()) {
        const QString error = editor->getInputError();
        if (!error.isEmpty())
            errors.append(QStringLiteral("%1 (%2): %3").arg(editor->getColumnId(), getName(), error));
    }
    return errors;
}

void SingleFilterTab::setMatchCase(bool matchCase)
{
    for (WFilter* editor : editors()) {
        editor->setMatchCase(matchCase);
    }
}

void SingleFilterTab::completionsReady(const QSharedPointer<FilterCompletions>& completions, const QStringList& systems)
{
    const QList<WFilter*> tabEditors = editors();
    for (WFilter* editor : tabEditors) {
        if (editor->getColumnId() != completions->getPropName()) {
            continue;
        }
        switch (completions->getType()) {
        case FilterCompletions::DependsOnFilter:
            for (WFilter* other : tabEditors) {
                for (const QString& dependency : completions->getDependencies()) {
                    if (dependency != other->getColumnId() || m_dependencyValues.contains(dependency)) {
                        continue;
                    }
                    // Only the first editor of a property reports its text, and only once.
                    m_dependencyValues.insert(dependency, QString());
                    connect(other, &WFilter::filterTextChanged, this, &SingleFilterTab::filterTextChanged);
                }
            }
            editor->setCompletionStrings(completions->getCompletions());
            break;
        case FilterCompletions::PerSystem:
            editor->setCompletionStrings(completions->getCompletionsForSystems(systems));
            break;
        default:
            editor->setCompletionStrings(completions->getCompletions());
            break;
        }
    }
}

void SingleFilterTab::exclusivityChanged()
{
    emit newName(this, getName());
}

void SingleFilterTab::filterTextChanged(QString propName, QString filterValue)
{
    if (!m_completionSource) {
        return;
    }
    const auto entry = m_dependencyValues.find(propName);
    if (entry == m_dependencyValues.end()) {
        return;
    }
    entry.value() = filterValue;
    m_completionSource->filterChanged(this, propName, m_dependencyValues);
}

QList<WFilter*> SingleFilterTab::editors() const
{
    return findChildren<WFilter*>();
}
