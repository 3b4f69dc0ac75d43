/*
 * Turns a copied platform answer or update into an alarm map and emits either that map or an
 * error, tagged with the query id and the system name. The constructor used decides which of the
 * two pointers is filled, and run() picks the matching method from that. Both paths free the
 * platform copy before they emit.
 */
#include "HotLinkProcessorRunnable.h"

#include "QueryBuilder.h"
#include "ctrlExtract.h"

#include <DpHLGroup.h>
#include <DpMsgAnswer.h>
#include <ErrClass.h>

#include <QVector>

HotLinkProcessorRunnable::HotLinkProcessorRunnable(quint32 queryId, const QSharedPointer<QueryBuilder>& builder,
    const DpHLGroup& group, const QString& systemName, QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(builder.data())
    , m_builder(builder)
    , m_systemName(systemName)
    , m_queryId(queryId)
    , m_group(new DpHLGroup(group))
{
}

HotLinkProcessorRunnable::HotLinkProcessorRunnable(quint32 queryId, const QSharedPointer<QueryBuilder>& builder,
    const DpMsgAnswer& answer, const QString& systemName, QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(builder.data())
    , m_builder(builder)
    , m_systemName(systemName)
    , m_queryId(queryId)
    , m_answer(new DpMsgAnswer(answer))
{
}

// Defined here because the unique_ptr members need the complete platform types to delete them; the
// header only declares those types.
HotLinkProcessorRunnable::~HotLinkProcessorRunnable() = default;

void HotLinkProcessorRunnable::run()
{
    // Both processing methods reset their pointer, so a second run() on the same object would end
    // in the warning branch.
    if (m_answer)
        processAnswer();
    else if (m_group)
        processGroup();
    else {
        MSG_WARNING(this) << "HotLinkProcessorRunnable::run() is called without any data";
    }
}

void HotLinkProcessorRunnable::processAnswer()
{
    QVector<ErrClass> errors;
    const AlarmMap alarms = ctrlExtract::parseAnswer(m_builder, *m_answer, errors);
    m_answer.reset();
    if (!errors.isEmpty()) {
        // One bad group spoils the whole answer: a partial list would look complete to the models.
        MSG_CRITICAL(this) << "Errors reported in an answer received from the Event Manager of " << m_systemName
                           << ". Please consider manually reconnecting to the system. Errors: "
                           << ctrlExtract::errorsToString(errors);
        emit resultError(m_queryId, m_systemName);
        return;
    }
    emit resultReady(m_queryId, m_systemName, alarms);
}

void HotLinkProcessorRunnable::processGroup()
{
    // An error ends the work before any parsing. It is reached through a pointer obtained from the
    // group, so its text is logged before the group is released.
    if (const ErrClass* error = m_group->getErrorPtr()) {
        MSG_CRITICAL(this) << "Error reported in an update received from the Event Manager of " << m_systemName
                           << ". Consider manually reconnecting to the system. Errors: "
                           << error->toString().toQString();
        m_group.reset();
        emit resultError(m_queryId, m_systemName);
        return;
    }
    const AlarmMap alarms = ctrlExtract::parseGroup(m_builder, *m_group);
    m_group.reset();
    emit resultReady(m_queryId, m_systemName, alarms);
}
