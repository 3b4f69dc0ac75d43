/*
 * Keeps the alarms a source delivers and shows part of them as table rows: m_alarms holds them by
 * ident, m_rows holds the shown ones in row order, and each alarm carries its own row number, -1
 * when it has no row. A batch enters through updateAlarms, waits in m_buffer if a blocking time is
 * configured, and is then analysed in updateAlarmsImmediately, which collects rows to remove,
 * append and repaint and carries them out in that order. Consumers register first, then ask for
 * systems; when the last one leaves, the model leaves its source.
 */
#include "AlarmsModel.h"

#include "AbstractAlarmSource.h"
#include "AlarmInstance.h"
#include "AlarmSourceFactory.h"
#include "AlarmStatsSummaries.h"
#include "AlarmsModelColumn.h"
#include "AlarmsModelRowObserver.h"
#include "GrowAheadArray.h"
#include "PropertyId.h"
#include "SourceAndFilter.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace {

// Sixteen hex digits, padded with zeros: 0x1f40 is written 0000000000001f40.
QString address(const void* object)
{
    return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(object), 16, 16, QLatin1Char('0'));
}

QString threadId()
{
    return address(QThread::currentThreadId());
}

// Highest row first, so that a removal leaves the numbers of the rows still waiting untouched, and
// neighbouring rows follow each other and can be joined to ranges.
bool byRowDescending(const QSharedPointer<AlarmInstance>& first, const QSharedPointer<AlarmInstance>& second)
{
    return first->getModelRow() > second->getModelRow();
}

// Counting up and counting down both use this name, so the usage counts balance as long as the two
// read the same property in the same way.
QString colorOf(const QSharedPointer<AlarmInstance>& alarm, const QString& id)
{
    return alarm->getProperty(id, Qt::DisplayRole, false).toString();
}

} // namespace

// Models are shared: if the source already has a target for this configuration that is an
// AlarmsModel, the caller gets that one. Otherwise a new model is made and added to the source.
// The result is null when the factory gives no source, so the caller must check it.
QSharedPointer<AlarmsModel> AlarmsModel::getInstance(const AlarmModelConfiguration& config,
    const QMap<QString, QStringList>& queryFilterParams, Constants::SourceMode mode)
{
    const QSharedPointer<AbstractAlarmSource> source = AlarmSourceFactory::current()(mode, config, queryFilterParams);
    if (!source) {
        return QSharedPointer<AlarmsModel>();
    }
    QSharedPointer<AlarmsModel> model = qSharedPointerDynamicCast<AlarmsModel>(source->getTarget(config));
    if (model) {
        return model;
    }
    model.reset(new AlarmsModel(config));
    source->addTarget(model);
    model->m_source = source;
    return model;
}

AlarmsModel::AlarmsModel(const AlarmModelConfiguration& config, QObject* parent)
    : QAbstractTableModel(parent)
    , SystemConnectionsControl(nullptr)
    , m_config(config)
    , m_colorUsage(&config)
{
    // Before anything else connects to the row signals: a statistics opened while the rows are announced must not
    // find the summaries of the announcement before.
    m_statsSummaries.reset(new AlarmStatsSummaries(this));
    // Logs into the buffer of the configuration; the caller's object may go, the model's copy stays.
    addLogProducer(&m_config);
    MSG_DEBUG(this) << "[AlarmsModel::AlarmsModel] this " << address(this);
    m_liveValues = QSharedPointer<LiveValuesSource>(new LiveValuesSource(m_config));
    m_columns = m_config.getAllAlarmProps();
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns.at(column).getPropertyId() == PropertyId::LiveDpeValue) {
            m_liveValueColumn = column;
            break;
        }
    }
    // Far enough in the past that the first batch finds the blocking time already elapsed and is
    // processed at once instead of waiting for the timer.
    m_lastProcessing = QDateTime::currentDateTimeUtc().addYears(-10);
    // With a blocking time of zero there is no timer and no buffering; updateAlarms then processes
    // each batch directly.
    if (m_config.getBlockingTime() != 0) {
        connect(&m_timer, &QTimer::timeout, this, &AlarmsModel::timerTick);
        m_timer.setSingleShot(false);
        m_timer.start(m_config.getBlockingTime());
    }
    m_config.connectPluginSignals(this, SLOT(applyExtendedProperties(QList<AlarmIdent>, PropertiesSet)));
    // The direct connections run these three slots inside the emit, in the emitting thread, so the
    // alarms are up to date when the emit returns.
    connect(m_liveValues.data(), &LiveValuesSource::updatePeriodGone, this, &AlarmsModel::updatePeriodGone,
        Qt::DirectConnection);
    connect(m_liveValues.data(), &LiveValuesSource::liveValueArrived, this, &AlarmsModel::newLiveDpeValue,
        Qt::DirectConnection);
    connect(m_liveValues.data(), &LiveValuesSource::updateBatchDone, this, &AlarmsModel::updateLiveValuesBatchDone,
        Qt::DirectConnection);
}

AlarmsModel::~AlarmsModel()
{
    MSG_DEBUG(this) << "[AlarmsModel::~AlarmsModel] this " << address(this);
}

GrowAheadArray<AlarmsModel::AlarmPtr>* AlarmsModel::makeRowArray()
{
    return new GrowAheadArray<AlarmPtr>();
}

// While rows are being removed, m_rows has a gap of null pointers, and row numbers skip over it:
// with 10 entries and a gap of 2 at index 4, row 3 is entry 3 and row 4 is entry 6. Outside a
// removal the gap size is 0 and both numbers agree. The row is not checked here; the caller must
// do that.
const AlarmsModel::AlarmPtr& AlarmsModel::rowAt(int row) const
{
    return m_rows->at(row < m_gapFirst ? row : row + m_gapSize);
}

const QSharedPointer<AlarmInstance>& AlarmsModel::alarmAtRow(int row) const
{
    return rowAt(row);
}

bool AlarmsModel::canShareSource(const AlarmModelConfiguration& other) const
{
    return m_config.canShareSourceWith(other);
}

// ---- Table ----

QModelIndex AlarmsModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int AlarmsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    // Entries in the gap are not counted, so views get the right number of rows between the
    // removal of two ranges.
    const int count = m_rows->size() - m_gapSize;
    MSG_DEBUG(this) << "rowCount() returns " << count;
    return count;
}

int AlarmsModel::columnCount(const QModelIndex&) const
{
    return m_columns.size();
}

// The internal id of the index says which value source to read; createIndexForMapping puts it
// there. An index outside the table gives an invalid QVariant.
QVariant AlarmsModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    if (column < 0 || column >= m_columns.size() || row < 0 || row >= m_rows->size() - m_gapSize) {
        return QVariant();
    }
    const AlarmPtr& alarm = rowAt(row);
    if (!alarm) {
        return QVariant();
    }
    const AlarmProp& property = m_columns.at(column);
    return data(alarm, property.getPropertyId(), static_cast<int>(index.internalId()), role, property.isOld());
}

QVariant AlarmsModel::data(
    const QSharedPointer<AlarmInstance>& alarm, const QString& propertyId, int source, int role, bool old) const
{
    // Alarms answer Qt's own roles only; a wider int is no Qt::ItemDataRole.
    if (role < 0 || role > Qt::UserRole) {
        return QVariant();
    }
    return alarm->getProperty(source, propertyId, static_cast<Qt::ItemDataRole>(role), old);
}

QVariant AlarmsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return QVariant();
    }
    if (section >= 0 && section < m_columns.size()) {
        return m_columns.at(section).getPropertyId();
    }
    return QStringLiteral("#%1").arg(section);
}

// The source travels in the internal id, so two indexes of the same cell with different sources do
// not compare equal.
QModelIndex AlarmsModel::createIndexForMapping(int row, int column, Constants::ValueSource source) const
{
    return createIndex(row, column, static_cast<quintptr>(source));
}

QSharedPointer<AlarmInstance> AlarmsModel::getAlarmAtRow(int row) const
{
    if (row < 0 || row >= m_rows->size() - m_gapSize) {
        return AlarmPtr();
    }
    return rowAt(row);
}

// An unknown ident gives a null pointer. The alarm found may be a hidden one, with row -1.
const QSharedPointer<AlarmInstance> AlarmsModel::getAlarmByIdent(const AlarmIdent& ident) const
{
    return m_alarms.value(ident);
}

int AlarmsModel::getColumnIndex(const QSharedPointer<AlarmsModelColumn>& column) const
{
    if (!column) {
        return -1;
    }
    const QString id = column->getId();
    for (int c = 0; c < m_columns.size(); ++c) {
        // The id alone does not name a column: the current and the old value of a property have
        // the same id, so the old flag must match too.
        if (m_columns.at(c).getPropertyId() == id && m_columns.at(c).isOld() == column->isOld()) {
            return c;
        }
    }
    return -1;
}

// ---- Consumers and systems ----

void AlarmsModel::addConsumer(SystemConnectionsControl* consumer)
{
    if (m_consumers.contains(consumer)) {
        MSG_CRITICAL(this) << "Adding already registered consumer for AlarmsModel";
        return;
    }
    // A model its last consumer left gets no more batches, and getInstance makes a new one for its configuration:
    // taking it back to the source could leave two models of one configuration.
    if (m_leftSource) {
        MSG_CRITICAL(this) << "Refusing consumer of AlarmsModel that left its source when its last consumer left; "
                              "get the model anew";
        return;
    }
    addLogProducer(consumer);
    m_consumers.insert(consumer, true);
}

void AlarmsModel::removeConsumer(SystemConnectionsControl* consumer)
{
    if (!m_consumers.contains(consumer)) {
        MSG_CRITICAL(this) << "Request to remove unregistered consumer for AlarmsModel";
        return;
    }
    // A copy is needed: disconnectFromSystem removes the system from the consumers' own lists,
    // this consumer's included, while the loop runs.
    const QStringList systems = consumer->getConnectedSystems();
    for (const QString& system : systems) {
        disconnectFromSystem(consumer, system);
    }
    removeLogProducer(consumer);
    m_consumers.remove(consumer);
    // With the last consumer gone, the source stops feeding the model. From then on addConsumer
    // refuses newcomers, until setSourceMode attaches a source and clears the flag.
    if (m_consumers.isEmpty() && m_source) {
        m_source->removeTarget(this);
        m_leftSource = true;
    }
}

bool AlarmsModel::connectToSystem(SystemConnectionsControl* consumer, const QString& system)
{
    if (!m_consumers.contains(consumer)) {
        MSG_CRITICAL(this) << "Request for connection to system " << system << " from unknown consumer of AlarmsModel";
        return false;
    }
    // The system already feeds this model, so the consumer just has to learn of it; the source is
    // not asked again.
    if (isSystemConnected(system)) {
        consumer->addConnectedSystem(system);
        return true;
    }
    // This is the model's own mark. It goes in before the attempt and stays when the attempt
    // fails.
    setAutoConnection(system, Connect);
    const bool connected = m_source && m_source->connectToSystem(this, system);
    if (connected) {
        addConnectedSystem(system);
    }
    return connected;
}

// Systems already connected are just reported to the consumer; the rest go to the source in one
// request. That request counts as a whole: if it fails, none of them is noted as connected. A list
// with nothing left to connect is a success, even without a source.
bool AlarmsModel::connectToSystems(SystemConnectionsControl* consumer, const QStringList& systems)
{
    if (!m_consumers.contains(consumer)) {
        MSG_CRITICAL(this) << "Request for connection to systems " << systems.join(QLatin1Char(' '))
                           << " from unknown consumer of AlarmsModel";
        return false;
    }
    QStringList toConnect;
    for (const QString& system : systems) {
        if (isSystemConnected(system)) {
            consumer->addConnectedSystem(system);
        } else {
            toConnect.append(system);
        }
        setAutoConnection(system, Connect);
    }
    if (toConnect.isEmpty()) {
        return true;
    }
    const bool connected = m_source && m_source->connectToSystems(this, toConnect);
    if (connected) {
        for (const QString& system : qAsConst(toConnect)) {
            addConnectedSystem(system);
        }
    }
    return connected;
}

// Notes the system here and passes it on to each consumer. If the base refuses it, the consumers
// are not told and the result is false.
bool AlarmsModel::addConnectedSystem(const QString& system)
{
    if (!SystemConnectionsControl::addConnectedSystem(system)) {
        return false;
    }
    for (auto it = m_consumers.constBegin(); it != m_consumers.constEnd(); ++it) {
        it.key()->addConnectedSystem(system);
    }
    return true;
}

bool AlarmsModel::removeConnectedSystem(const QString& system)
{
    if (!SystemConnectionsControl::removeConnectedSystem(system)) {
        return false;
    }
    for (auto it = m_consumers.constBegin(); it != m_consumers.constEnd(); ++it) {
        it.key()->removeConnectedSystem(system);
    }
    return true;
}

// A system is shared by the consumers, so it is dropped just when no other consumer has it marked
// Connect. False means that nothing was disconnected: the system was not connected, or another
// consumer still needs it. Otherwise its alarms leave the table first, then the source is told.
bool AlarmsModel::disconnectFromSystem(SystemConnectionsControl* consumer, const QString& system)
{
    MSG_DEBUG(this) << "request to disconnect system " << system << " from consumer " << address(consumer) << ", this "
                    << address(this);
    if (!isSystemConnected(system)) {
        return false;
    }
    for (auto it = m_consumers.constBegin(); it != m_consumers.constEnd(); ++it) {
        if (it.key() != consumer && it.key()->getAutoConnection(system) == Connect) {
            return false;
        }
    }
    MSG_DEBUG(this) << "The system " << system << " is not needed anymore, disconnecting";
    setAutoConnection(system, Disconnect);
    removeSystem(system, true);
    if (m_source) {
        m_source->disconnectFromSystem(this, system);
    }
    return true;
}

bool AlarmsModel::connectToDps(SystemConnectionsControl* consumer, const QStringList& dpNames)
{
    if (!m_consumers.contains(consumer)) {
        MSG_CRITICAL(this) << "Request for connection to DPs from unknown consumer of AlarmsModel: "
                           << dpNames.join(QLatin1Char(','));
        return false;
    }
    return m_source && m_source->connectToDps(this, dpNames);
}

// Acts on the whole model: each connected system is dropped with its alarms, and
// removeConnectedSystem passes this on to all registered consumers, not just to the caller.
bool AlarmsModel::disconnectFromDps(SystemConnectionsControl* consumer)
{
    if (!m_consumers.contains(consumer)) {
        MSG_CRITICAL(this) << "Request for disconnection DPs from unknown consumer of AlarmsModel";
        return false;
    }
    const QStringList systems = getConnectedSystems();
    for (const QString& system : systems) {
        setAutoConnection(system, Disconnect);
        removeSystem(system, true);
    }
    if (m_source) {
        m_source->disconnectFromDps(this);
    }
    return true;
}

// Takes out the alarms of one system. Hidden alarms leave the map at once. Shown ones stay in it
// until processAlarmsToRemove, because removeRowRange has to announce their rows and erases the
// map entries itself.
void AlarmsModel::removeSystem(const QString& system, bool markDisconnected)
{
    const QVariant name(system);
    for (auto it = m_alarms.begin(); it != m_alarms.end();) {
        if (it.key().getSystemName(Qt::DisplayRole) != name) {
            ++it;
            continue;
        }
        // Colour counts are released here, since the row removal does not touch them.
        releaseColors(it.value());
        if (it.value()->getModelRow() >= 0) {
            m_rowsToRemove.append(it.value());
            ++it;
        } else {
            it = m_alarms.erase(it);
        }
    }
    if (!m_rowsToRemove.isEmpty()) {
        processAlarmsToRemove();
    }
    if (markDisconnected) {
        removeConnectedSystem(system);
    }
}

// Settled alarms go first, then the ones still waiting in the other model's buffer, so that the
// newer state of an alarm wins. Both calls ask for copies, because an alarm carries its model and
// its row number, and the instances of the other model must keep theirs.
void AlarmsModel::copyAlarmsOfSystemFromOther(const AlarmsModel& other, const QString& system)
{
    addConnectedSystem(system);
    const QVariant name(system);
    auto ofSystem = [&name](const AlarmMap& alarms) {
        AlarmMap result;
        for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
            if (it.key().getSystemName(Qt::DisplayRole) == name) {
                result.insert(it.key(), it.value());
            }
        }
        return result;
    };
    updateAlarms(ofSystem(other.m_alarms), true);
    AlarmMap buffered;
    {
        // Held just while the alarms are picked out; updateAlarms runs afterwards, when the other
        // model's buffer is free again.
        QMutexLocker lock(&const_cast<AlarmsModel&>(other).m_mutex);
        buffered = ofSystem(other.m_buffer);
    }
    updateAlarms(buffered, true);
}

// Entry for callers that know the other model just as a target. A target that is no AlarmsModel is
// logged and nothing is copied, nor is the system marked as connected.
void AlarmsModel::copyAlarmsOfSystemFromOther(const AlarmSourceTarget& other, const QString& system)
{
    const auto* model = dynamic_cast<const AlarmsModel*>(&other);
    if (!model) {
        MSG_CRITICAL(this) << "INTERNAL: alarms of system " << system
                           << " can only be copied from another AlarmsModel, not " << other.toString();
        return;
    }
    copyAlarmsOfSystemFromOther(*model, system);
}

bool AlarmsModel::isSystemToBeAutoConnected(const QString& system) const
{
    return m_config.getSourceConfiguration().isSystemToBeAutoConnected(system);
}

// ---- Source control ----

Constants::SourceMode AlarmsModel::getSourceMode() const
{
    // Without a source this getter and the ones after it answer with a neutral value instead of
    // failing.
    return m_source ? m_source->getMode() : Constants::None;
}

Constants::SourceState AlarmsModel::getSourceState() const
{
    return m_source ? m_source->getState() : Constants::Invalid;
}

QMap<QString, QVariant> AlarmsModel::getSourceStatistics() const
{
    return m_source ? m_source->getStatistics() : QMap<QString, QVariant>();
}

QMap<QString, QStringList> AlarmsModel::getQueryFilterParams() const
{
    return m_source ? m_source->getQueryFilterParams() : QMap<QString, QStringList>();
}

void AlarmsModel::setQueryFilterParams(const QString& key, const QStringList& values)
{
    if (m_source) {
        m_source->setQueryFilterParams(key, values);
    }
}

QString AlarmsModel::validateArchiveQueryParms(const QDateTime& start, const QDateTime& end) const
{
    if (!m_source) {
        return QString();
    }
    return m_source->validateArchiveQueryParms(start, end, m_config.getSourceConfiguration().getArchiveSource());
}

void AlarmsModel::abortSourceQuery()
{
    if (m_source) {
        m_source->abortQuery();
    }
}

// Must run between beginResetModel and endResetModel, as it empties the rows without announcing
// each removal. hadOldColumns tells the caller to emit oldColumnSetHasChanged, which the callers
// do after the reset has ended.
void AlarmsModel::resetContents(bool& hadOldColumns)
{
    m_alarms.clear();
    m_rows->clear();
    m_gapFirst = 0;
    m_gapSize = 0;
    m_keptIdents.clear();
    m_modifiedIdents.clear();
    hadOldColumns = !m_oldColumnIds.isEmpty();
    m_oldColumnIds.clear();
    m_oldValueCandidates.clear();
    m_liveUpdatedCount = 0;
    m_liveFirstRow = -1;
    m_liveLastRow = -1;
}

void AlarmsModel::applySourceAndFilter(const SourceAndFilter& filter)
{
    if (!m_source) {
        return;
    }
    // The rows are emptied before applyFilter runs, so alarms that arrive under the new filter
    // meet an empty table. A filter that does not reset the data leaves the rows standing.
    if (m_source->newFilterWillResetData(filter)) {
        bool hadOldColumns = false;
        beginResetModel();
        resetContents(hadOldColumns);
        // Columns of old values start as candidates. processAlarmsToAppend moves one to
        // m_oldColumnIds when an appended alarm has an old value that matters.
        if (m_source->getConfiguration().isUseOldMetaData()) {
            for (const AlarmProp& property : qAsConst(m_columns)) {
                if (property.isOld()) {
                    m_oldValueCandidates.insert(property.getPropertyId(), true);
                }
            }
        }
        endResetModel();
        if (hadOldColumns) {
            emit oldColumnSetHasChanged();
        }
    }
    m_source->applyFilter(filter);
}

// Replaces the source by one of another mode and empties the table; the same mode changes nothing.
// self must be the shared pointer to this very model, since it is what the new source gets as its
// target. If the factory gives no source, the model stays empty and without one.
void AlarmsModel::setSourceMode(
    Constants::SourceMode mode, const QMap<QString, QStringList>& queryFilterParams, QSharedPointer<AlarmsModel>& self)
{
    if (m_source && m_source->getMode() == mode) {
        return;
    }
    beginResetModel();
    const QSharedPointer<AbstractAlarmSource> previous = m_source;
    // The old source must stop feeding this model, and drops the systems it connected for it.
    if (previous) {
        previous->removeTarget(this);
    }
    m_source = AlarmSourceFactory::current()(mode, m_config, queryFilterParams);
    if (m_source) {
        m_source->addTarget(self);
        m_leftSource = false;
    }
    bool hadOldColumns = false;
    resetContents(hadOldColumns);
    const QStringList systems = getConnectedSystems();
    for (const QString& system : systems) {
        // The qualified call skips the override, so just the model's own list is emptied and the
        // consumers are not told. A later connectToSystem then really asks the new source instead
        // of taking the system for connected.
        SystemConnectionsControl::removeConnectedSystem(system);
    }
    endResetModel();
    if (hadOldColumns) {
        emit oldColumnSetHasChanged();
    }
}

void AlarmsModel::newSourceState(Constants::SourceState state)
{
    emit sourceStateChanged(state);
}

void AlarmsModel::newSourceCounts(uint nArrived, uint nProcessed)
{
    emit sourceCountsChanged(nArrived, nProcessed);
}

bool AlarmsModel::isUseOldMetaData() const
{
    return m_source && m_source->getMode() == Constants::ArchiveOracle
        && m_source->getConfiguration().isUseOldMetaData();
}

QMap<QString, bool> AlarmsModel::getOldColumnPropertyIds() const
{
    return getSourceMode() == Constants::ArchiveOracle ? m_oldColumnIds : QMap<QString, bool>();
}

// ---- Colours ----

void AlarmsModel::setColorEngine(QSharedPointer<ColorUsageCounter> engine)
{
    m_colorUsage.setFinalTarget(engine);
}

// A new alarm counts up its two colours; a replacement changes the counts just where the colour
// differs. From red to yellow, red goes down and yellow up by one; from red to red nothing
// happens. The caller must pass the alarm being replaced, or its old colour stays counted.
void AlarmsModel::countColors(const AlarmPtr& alarm, const AlarmPtr& existing)
{
    for (const QString& id : { PropertyId::AlertColor, PropertyId::AlertForeColor }) {
        const QString name = colorOf(alarm, id);
        if (!existing) {
            m_colorUsage.incrementColorUsage(name);
            continue;
        }
        const QString previous = colorOf(existing, id);
        if (previous != name) {
            m_colorUsage.decrementColorUsage(previous);
            m_colorUsage.incrementColorUsage(name);
        }
    }
}

// Counterpart of countColors for an alarm that leaves the model. Hidden alarms need it as well,
// because they are counted when they are kept.
void AlarmsModel::releaseColors(const AlarmPtr& alarm)
{
    m_colorUsage.decrementColorUsage(colorOf(alarm, PropertyId::AlertColor));
    m_colorUsage.decrementColorUsage(colorOf(alarm, PropertyId::AlertForeColor));
}

// ---- Batches ----

void AlarmsModel::updateAlarms(const AlarmMap& batch, bool copy)
{
    MSG_DEBUG(this) << "AlarmsModel::updateAlarms(): start from " << threadId();
    // The lists of rows to remove, append and repaint are members used by the whole batch, so a
    // second batch started from a signal of the first would mix into them.
    Q_ASSERT_X(!m_processing, "AlarmsModel::updateAlarms", "fed from inside one of its own signals");
    const int blockingTime = m_config.getBlockingTime();
    if (blockingTime == 0) {
        updateAlarmsImmediately(batch, copy);
    } else {
        addAlarmsToBuffer(batch, copy);
        // The buffer is processed now if the blocking time has passed since the last processing,
        // otherwise at a timer tick. With 500 ms, a batch that comes 600 ms after the last
        // processing goes in at once, and one that comes after 100 ms waits.
        if (m_lastProcessing.msecsTo(QDateTime::currentDateTimeUtc()) >= blockingTime) {
            QMutexLocker lock(&m_mutex);
            AlarmMap buffered;
            // Swapping empties the buffer in one step. Its alarms were copied, where asked for,
            // when they were buffered, so no second copy is made.
            buffered.swap(m_buffer);
            updateAlarmsImmediately(buffered, false);
        }
    }
    // Outside the lock: a plug-in may answer at once, and applyExtendedProperties looks into the buffer.
    if (m_source) {
        AlarmMap ready;
        m_config.queryExtendedProperties(m_source->getMode(), batch, ready);
    }
    MSG_DEBUG(this) << "AlarmsModel::updateAlarms(): finish from " << threadId();
}

// A later state of an alarm replaces the one waiting under the same ident, so a burst reaches the
// table as one change. m_bufferedSinceTick counts the arrivals for the log: ten updates of four
// alarms leave four entries and a count of ten.
void AlarmsModel::addAlarmsToBuffer(const AlarmMap& batch, bool copy)
{
    QMutexLocker lock(&m_mutex);
    MSG_DEBUG(this) << "AlarmsModel::addAlarmsToBuffer(): start from " << threadId();
    m_bufferedSinceTick += batch.size();
    for (auto it = batch.constBegin(); it != batch.constEnd(); ++it) {
        m_buffer.insert(it.key(), copy ? takeCopy(it.value()) : it.value());
    }
    MSG_DEBUG(this) << "AlarmsModel::addAlarmsToBuffer(): finish from " << threadId();
}

// Processes what updateAlarms left waiting. Without this tick, the last batch of a burst would
// stay in the buffer until another batch came.
void AlarmsModel::timerTick()
{
    MSG_DEBUG(this) << "AlarmsModel::timerTick(" << m_buffer.size() << "): start from " << threadId();
    Q_ASSERT_X(!m_processing, "AlarmsModel::timerTick", "ticked from inside one of the model's own signals");
    if (!m_buffer.isEmpty()) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const int size = m_buffer.size();
        MSG_DEBUG(this) << "timerTick: " << size << ", total " << m_bufferedSinceTick << ", time "
                        << m_lastProcessing.msecsTo(now);
        m_bufferedSinceTick = 0;
        MSG_DEBUG(this) << "AlarmsModel::timerTick(" << size << "): process from " << threadId();
        QMutexLocker lock(&m_mutex);
        AlarmMap buffered;
        buffered.swap(m_buffer);
        updateAlarmsImmediately(buffered, false);
        // m_lastProcessing was set at the end of updateAlarmsImmediately, so the difference is the
        // time this run took.
        MSG_DEBUG(this) << "Finish alarms from buffer: " << size << ", spent " << now.msecsTo(m_lastProcessing);
    }
    MSG_DEBUG(this) << "AlarmsModel::timerTick(" << m_buffer.size() << "): finish from " << threadId();
}

// The copy belongs to this model from the start and has no row yet; the row number copied with it
// would be that of another table.
AlarmsModel::AlarmPtr AlarmsModel::takeCopy(const AlarmPtr& alarm) const
{
    AlarmPtr copy(new AlarmInstance(*alarm));
    copy->setModel(this);
    copy->setModelRow(-1);
    return copy;
}

// Works through the batch alarm by alarm, each with its partner, and decides what stays. Shown
// alarms are replaced in their row at once, while removals, appends and repaints are collected for
// the end. m_processing is set for the whole run, signals included, so that the assertions can
// catch a batch fed from inside.
void AlarmsModel::updateAlarmsImmediately(const AlarmMap& batch, bool copy)
{
    MSG_DEBUG(this) << "AlarmsModel::updateAlarmsImmediately(): start from " << threadId();
    m_processing = true;
    // Holds the partners that were found in the batch, not the alarms handled in their own right.
    // That is why partnerSettled also compares idents: the batch runs in ident order, so a partner
    // with a smaller ident has had its turn.
    AlarmMap processed;
    for (auto it = batch.constBegin(); it != batch.constEnd(); ++it) {
        const AlarmPtr& alarm = it.value();
        MSG_DEBUG(this) << alarm->toString();
        if (processed.contains(it.key())) {
            MSG_DEBUG(this) << "skip as already processed";
            continue;
        }
        // A partner handled earlier in this batch (as an alarm of its own, or as the partner of another one) stays as
        // placed: placing it again would show it twice.
        const AlarmIdent& partnerId = alarm->getPartnerId();
        const bool partnerSettled = processed.contains(partnerId)
            || (partnerId.isValid() && partnerId < it.key() && batch.contains(partnerId));
        bool fromModel = false;
        // partnerSettled has to be worked out before this call, because findPartner enters a
        // partner from the batch into processed. The other way round, each such partner would look
        // settled and would not be placed.
        const AlarmPtr partner = findPartner(alarm->getPartnerId(), batch, processed, fromModel);
        bool addAlarm = false;
        bool addPartner = false;
        analyzeAlarm(alarm, partner, addAlarm, addPartner);
        const AlarmPtr existing = m_alarms.value(it.key());
        MSG_DEBUG(this) << "Applying result for alarm: addAlarm " << (addAlarm ? 1 : 0)
                        << (existing ? " exists in model" : " does not exist in model");
        applyAnalysisResult(alarm, existing, addAlarm, copy);
        if (!partner || partnerSettled) {
            continue;
        }
        MSG_DEBUG(this) << "Applying result for partner: addPartner " << (addPartner ? 1 : 0);
        // A partner from the batch is placed or dropped like the alarm itself. One from the model
        // is in place already, so there is nothing to do unless the analysis drops it; the null
        // alarm then leaves removal as the one possible action.
        if (!fromModel) {
            applyAnalysisResult(partner, m_alarms.value(partner->getIdent()), addPartner, copy);
        } else if (!addPartner) {
            applyAnalysisResult(AlarmPtr(), partner, false, copy);
        }
    }
    // Removal comes first, because it renumbers rows. Appended rows then get their final numbers,
    // and the repaint ranges are built last, from numbers that no longer change.
    processAlarmsToRemove();
    processAlarmsToAppend();
    for (AlarmsModelRowObserver* observer : qAsConst(m_rowObservers)) {
        observer->batchRepaintsBegin();
    }
    processAlarmsToModify();
    emit updateBatchCompleted();
    m_lastProcessing = QDateTime::currentDateTimeUtc();
    m_processing = false;
    MSG_DEBUG(this) << "AlarmsModel::updateAlarmsImmediately(): finish from " << threadId();
}

// Looks in the batch first, since its state is newer than the one in the model. A partner found
// there is marked as processed, which keeps the main loop from handling the pair a second time.
AlarmsModel::AlarmPtr AlarmsModel::findPartner(
    const AlarmIdent& partnerId, const AlarmMap& batch, AlarmMap& processed, bool& fromModel)
{
    fromModel = false;
    if (!partnerId.isValid()) {
        return AlarmPtr();
    }
    const auto inBatch = batch.constFind(partnerId);
    if (inBatch != batch.constEnd()) {
        MSG_DEBUG(this) << "partner found in new data";
        processed.insert(partnerId, inBatch.value());
        return inBatch.value();
    }
    const auto inModel = m_alarms.constFind(partnerId);
    if (inModel != m_alarms.constEnd()) {
        MSG_DEBUG(this) << "partner found in old data";
        fromModel = true;
        return inModel.value();
    }
    return AlarmPtr();
}

// Decides from the state of an alarm and its partner which of the two stay. In the terms of the
// log texts, direction true is CAME and false is WENT. Nothing is changed here; the caller applies
// the two flags.
void AlarmsModel::analyzeAlarm(const AlarmPtr& alarm, const AlarmPtr& partner, bool& addAlarm, bool& addPartner) const
{
    MSG_DEBUG(this) << "analyzing alarm " << alarm->toString();
    MSG_DEBUG(this) << "     partner is " << (partner ? partner->toString() : QStringLiteral("NULL"));
    addAlarm = !alarm->getObsolete();
    addPartner = partner && !partner->getObsolete();

    if (!addAlarm) {
        MSG_DEBUG(this) << "Skipping obsolete alarm";
        // The alarm is out, so the partner is judged as if it stood alone. The null partner in
        // this call ends the recursion after one level.
        if (addPartner) {
            MSG_DEBUG(this) << "analysing partner...";
            bool unused = false;
            analyzeAlarm(partner, AlarmPtr(), addPartner, unused);
        }
        return;
    }

    if (alarm->getSum()) {
        // For a sum alarm, a WENT state with destination 0 on either side removes both. Otherwise
        // the starting flags hold, and acknowledgement plays no part.
        if (!alarm->getDirection() && alarm->getDestination() == 0) {
            MSG_DEBUG(this) << "Sum alarm: WENT with zero _dest";
            addAlarm = false;
            addPartner = false;
        } else if (partner && !partner->getDirection() && partner->getDestination() == 0) {
            MSG_DEBUG(this) << "Partner of sum alarm: WENT with zero _dest";
            addAlarm = false;
            addPartner = false;
        }
        return;
    }

    // Taken by a CAME alarm without a WENT partner that counts: the partner is missing, obsolete
    // or another CAME. Such an alarm stays, except when its acknowledgement type is 0 and it needs
    // no acknowledgement.
    if (alarm->getDirection() && (!addPartner || partner->getDirection())) {
        if (alarm->getAckType() != 0 || !alarm->isAckNotNeeded()) {
            return;
        }
        MSG_DEBUG(this) << "CAME alarm with (_ack_type == ACKNOWLEDGEMENT_DELETES) already acknowledged";
        addAlarm = false;
        if (partner) {
            MSG_CRITICAL(this)
                << "partner for acknowledged alarm with (_ack_type == ACKNOWLEDGEMENT_DELETES) found, alarm"
                << alarm->toString() << ", partner " << partner->toString();
        }
        return;
    }

    // From here on the alarm has gone, by itself or through its partner. The flags stay as they
    // are while one of the two still waits for acknowledgement; when neither does, both go. A WENT
    // alarm without a partner is judged by itself.
    if (!alarm->isAckNotNeeded()) {
        return;
    }
    if (!partner) {
        MSG_DEBUG(this) << "Alarm doesn't need acknowledgement, no partner";
        addAlarm = false;
        return;
    }
    if (!partner->isAckNotNeeded()) {
        return;
    }
    MSG_DEBUG(this) << "Both alarm and partner don't need acknowledgement";
    addAlarm = false;
    addPartner = false;
}

// Carries out one decision. With add true the alarm meets the embedded filters and is shown, kept
// hidden or refused. With add false it is not touched and may be null; what counts is the existing
// alarm, which is released and dropped.
void AlarmsModel::applyAnalysisResult(const AlarmPtr& alarm, const AlarmPtr& existing, bool add, bool copy)
{
    if (add) {
        const AlarmPtr placed = copy ? takeCopy(alarm) : alarm;
        placed->setModel(this);
        if (m_config.embeddedFiltersMatch(placed)) {
            addAlarmMatchingFilter(placed, existing);
        } else {
            addAlarmNotMatchingFilter(placed, existing);
        }
        return;
    }
    if (existing) {
        releaseColors(existing);
        dropAlarm(existing);
        addPartnerToNotify(existing);
    }
}

// A hidden alarm can go at once. A shown one has to wait in m_rowsToRemove, because its row is
// still part of the table and must be announced to the views before it goes.
void AlarmsModel::dropAlarm(const AlarmPtr& existing)
{
    if (existing->getModelRow() < 0) {
        MSG_DEBUG(this) << "Remove existing without row number";
        m_alarms.remove(existing->getIdent());
    } else {
        MSG_DEBUG(this) << "Remove existing with row number";
        m_rowsToRemove.append(existing);
    }
}

void AlarmsModel::addAlarmMatchingFilter(const AlarmPtr& alarm, const AlarmPtr& existing)
{
    countColors(alarm, existing);
    if (existing && existing->getModelRow() >= 0) {
        MSG_DEBUG(this) << "Replacing existing alarm";
        const int row = existing->getModelRow();
        // The new alarm takes over the row, so the table keeps its order and length and needs just
        // a repaint. The old instance gives up its number, because others may still hold it and
        // would otherwise take it for the shown one.
        existing->setModelRow(-1);
        alarm->setModelRow(row);
        m_alarms.insert(alarm->getIdent(), alarm);
        (*m_rows)[row] = alarm;
        m_modifiedIdents.insert(alarm->getIdent(), true);
    } else {
        MSG_DEBUG(this) << (existing ? "New alarm matches filter, existing does not"
                                     : "Adding new alarm matching filter");
        // No row yet: processAlarmsToAppend gives the number and enters the alarm into the map,
        // where it takes the place of a hidden one with the same ident.
        alarm->setModelRow(-1);
        m_rowsToAppend.append(alarm);
    }
    addPartnerToNotify(alarm);
}

// An alarm outside the filter is either kept hidden in the map, with row -1, or not taken at all.
// In the second case the alarm known so far under this ident goes too, since its present state
// does not match.
void AlarmsModel::addAlarmNotMatchingFilter(const AlarmPtr& alarm, const AlarmPtr& existing)
{
    if (m_config.isKeepUnmatched()) {
        MSG_DEBUG(this) << "Adding new alarm not matching filter";
        countColors(alarm, existing);
        if (existing && existing->getModelRow() >= 0) {
            m_rowsToRemove.append(existing);
            // The map entry of this ident is about to hold the new alarm while the row of the old
            // one still waits for removal. The mark tells removeRowRange to take the row but leave
            // the entry.
            m_keptIdents.insert(existing->getIdent(), true);
        }
        alarm->setModelRow(-1);
        m_alarms.insert(alarm->getIdent(), alarm);
        addPartnerToNotify(alarm);
        return;
    }
    MSG_DEBUG(this) << "Alarm doesn't match filter, not keeping unmatched";
    if (!existing) {
        return;
    }
    releaseColors(existing);
    dropAlarm(existing);
    addPartnerToNotify(existing);
}

// Marks the partner for a repaint at the end of the batch. A partner that has no row by then does
// no harm; processAlarmsToModify passes over it.
void AlarmsModel::addPartnerToNotify(const AlarmPtr& alarm)
{
    if (m_config.isNotifyPartner() && alarm->getPartnerId().isValid()) {
        m_modifiedIdents.insert(alarm->getPartnerId(), true);
    }
}

// Removes the collected rows in ranges, highest first: rows 2, 3 and 7 go as 7...7 and then 2...3.
// The other direction would shift the rows still to be removed. Returns minus the number of
// collected entries, or 0 when there are none.
int AlarmsModel::processAlarmsToRemove()
{
    if (m_rowsToRemove.isEmpty()) {
        return 0;
    }
    const int count = m_rowsToRemove.size();
    MSG_DEBUG(this) << "Number of rows to remove " << count << " out of " << m_rows->size();
    std::sort(m_rowsToRemove.begin(), m_rowsToRemove.end(), byRowDescending);
    // Observers get the whole list before the first row goes, ascending and without duplicates;
    // reading the sorted list backwards gives this order.
    if (!m_rowObservers.isEmpty()) {
        QVector<int> rows;
        rows.reserve(count);
        for (auto it = m_rowsToRemove.crbegin(); it != m_rowsToRemove.crend(); ++it) {
            const int row = (*it)->getModelRow();
            if (rows.isEmpty() || rows.last() != row) {
                rows.append(row);
            }
        }
        for (AlarmsModelRowObserver* observer : qAsConst(m_rowObservers)) {
            observer->rowsAboutToBeRemovedTogether(rows);
        }
    }
    // The gap starts empty behind the last row, so that the first range, too, lies before it.
    m_gapFirst = m_rows->size();
    m_gapSize = 0;
    m_removeFirst = -1;
    m_removeLast = -1;
    for (const AlarmPtr& alarm : qAsConst(m_rowsToRemove)) {
        // A row that goes needs no repaint.
        m_modifiedIdents.remove(alarm->getIdent());
        const int row = alarm->getModelRow();
        if (m_removeLast < 0) {
            m_removeFirst = row;
            m_removeLast = row;
        } else if (row == m_removeFirst - 1) {
            m_removeFirst = row;
        } else if (row != m_removeFirst) { // the same row twice is one removal
            removeRowRange();
            m_removeFirst = row;
            m_removeLast = row;
        }
    }
    removeRowRange();
    // The range removed last is the lowest one, so this is where the row numbers begin to be out
    // of date.
    const int lowest = m_removeFirst;
    // Rows after the gap stayed where they were during the removals; closing the gap once moves
    // them a single time.
    closeGap();
    MSG_DEBUG(this) << "Renumbering rows " << lowest << "..." << m_rows->size();
    // Up to this loop, alarms behind removed rows still carry their old numbers, also while the
    // removal signals are out: alarmAtRow is right at that time, getModelRow is not. With rows 2,
    // 3 and 7 removed out of ten, the loop runs from row 6 down to row 2.
    for (int row = m_rows->size() - 1; row >= lowest && row >= 0; --row) {
        m_rows->at(row)->setModelRow(row);
    }
    m_removeFirst = -1;
    m_removeLast = -1;
    m_rowsToRemove.clear();
    m_keptIdents.clear();
    return -count;
}

// The list holds plain pointers and does not own the observers, so an observer has to be removed
// before it is destroyed. Null and a second registration are ignored.
void AlarmsModel::addRowObserver(AlarmsModelRowObserver* observer)
{
    if (observer && !m_rowObservers.contains(observer)) {
        m_rowObservers.append(observer);
    }
}

void AlarmsModel::removeRowObserver(AlarmsModelRowObserver* observer)
{
    m_rowObservers.removeAll(observer);
}

// Removes one range and joins it to the gap. Of ten rows, 7 goes first and leaves a gap of one at
// entry 7. Then 2...3 go: rows 4 to 6 move to entries 5 to 7, and the gap becomes entries 2 to 4.
// Row 2 is now entry 5, the former row 4.
void AlarmsModel::removeRowRange()
{
    const int remaining = m_rows->size() - m_gapSize;
    MSG_DEBUG(this) << "Removing range " << m_removeFirst << "..." << m_removeLast << ", total remaining " << remaining;
    // The range has to lie before the gap, where row number and entry are the same; this lets the
    // loop below index m_rows directly. A range that does not is logged and left alone.
    if (m_removeLast >= remaining || m_removeFirst < 0 || m_removeLast >= m_gapFirst) {
        MSG_CRITICAL(this) << "Time to crash: last " << m_removeLast << " of " << remaining;
        return;
    }
    beginRemoveRows(QModelIndex(), m_removeFirst, m_removeLast);
    const int n = m_removeLast - m_removeFirst + 1;
    for (int row = m_removeLast; row >= m_removeFirst; --row) {
        AlarmPtr& alarm = (*m_rows)[row];
        const auto held = m_alarms.find(alarm->getIdent());
        // The entry goes just when it still holds this very alarm. After a replacement the ident
        // belongs to the newer alarm, which has to stay in the map.
        if (held != m_alarms.end() && held.value() == alarm && !m_keptIdents.contains(alarm->getIdent())) {
            m_alarms.erase(held);
        }
        alarm->setModelRow(-1);
        alarm.reset();
    }
    // The rows between this range and the previous one move up next to the rows above the gap; the first range
    // leaves them where they are.
    if (m_gapSize > 0) {
        std::move_backward(
            m_rows->begin() + m_removeLast + 1, m_rows->begin() + m_gapFirst, m_rows->begin() + m_gapFirst + m_gapSize);
    }
    // The gap must be up to date before endRemoveRows, because listeners may ask for rowCount and
    // data at once and must see the table without the range.
    m_gapFirst = m_removeFirst;
    m_gapSize += n;
    // Changed rows below the removed ones move up, at most to its first row.
    if (m_liveFirstRow > m_removeFirst) {
        m_liveFirstRow = m_removeFirst;
    }
    MSG_DEBUG(this) << "removeRowRange(" << m_removeFirst << ", " << m_removeLast << "): result map " << m_alarms.size()
                    << ", vector " << m_rows->size() - m_gapSize;
    endRemoveRows();
}

void AlarmsModel::closeGap()
{
    if (m_gapSize > 0) {
        // The gap holds null pointers only; erasing it moves the rows above it down in one block.
        m_rows->remove(m_gapFirst, m_gapSize);
    }
    m_gapFirst = 0;
    m_gapSize = 0;
}

// Adds the collected alarms behind the last row in one announced range: with 5 rows and 3 alarms,
// rows 5 to 7. The gap must be closed by now, since m_rows->size() serves as the next row number.
void AlarmsModel::processAlarmsToAppend()
{
    if (m_rowsToAppend.isEmpty()) {
        return;
    }
    const int first = m_rows->size();
    const int n = m_rowsToAppend.size();
    MSG_DEBUG(this) << "before calling beginInsertRows: " << first << " - " << first + n - 1;
    beginInsertRows(QModelIndex(), first, first + n - 1);
    MSG_DEBUG(this) << "after calling beginInsertRows";
    const int oldColumns = m_oldColumnIds.size();
    // Checking stops as soon as each candidate has been found, because a column once known to
    // matter needs no further test.
    bool checkOld = isUseOldMetaData() && !m_oldValueCandidates.isEmpty();
    const bool askLiveValues
        = m_liveValueColumn >= 0 && m_config.getLiveValuesTriggerType() != AlarmModelConfiguration::LiveValuesNone;
    for (const AlarmPtr& alarm : qAsConst(m_rowsToAppend)) {
        // The insertion already makes the views read the new row, so a repaint on top would be
        // double work.
        m_modifiedIdents.remove(alarm->getIdent());
        alarm->setModelRow(m_rows->size());
        m_alarms.insert(alarm->getIdent(), alarm);
        m_rows->append(alarm);
        if (checkOld) {
            QMap<QString, bool> found;
            if (alarm->checkIfOldValuesMatter(m_oldValueCandidates, found)) {
                for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
                    m_oldColumnIds.insert(it.key(), true);
                    m_oldValueCandidates.remove(it.key());
                }
                checkOld = !m_oldValueCandidates.isEmpty();
            }
        }
        // New rows ask for their live value at once; later refreshes are asked for by
        // updatePeriodGone.
        if (askLiveValues) {
            m_liveValues->addRequest(alarm->getIdent());
        }
    }
    m_rowsToAppend.clear();
    MSG_DEBUG(this) << "before calling endInsertRows";
    endInsertRows();
    MSG_DEBUG(this) << "after calling endInsertRows: map " << m_alarms.size() << ", array " << m_rows->size();
    // Comparing the sizes is enough, because this method adds ids and removes none. The signal
    // waits until the insertion has ended, so that listeners find a complete table.
    if (m_oldColumnIds.size() != oldColumns) {
        emit oldColumnSetHasChanged();
    }
}

void AlarmsModel::processAlarmsToModify()
{
    // Idents were collected during the batch, and the rows are looked up now, after removal and
    // append have settled the numbers. Unknown and hidden alarms drop out here.
    QVector<AlarmPtr> shown;
    shown.reserve(m_modifiedIdents.size());
    for (auto it = m_modifiedIdents.constBegin(); it != m_modifiedIdents.constEnd(); ++it) {
        const AlarmPtr alarm = m_alarms.value(it.key());
        if (alarm && alarm->getModelRow() >= 0) {
            shown.append(alarm);
        }
    }
    m_modifiedIdents.clear();
    if (shown.isEmpty()) {
        return;
    }
    std::sort(shown.begin(), shown.end(), byRowDescending);
    const int lastColumn = m_columns.size() - 1;
    int last = shown.first()->getModelRow();
    int first = last;
    for (int i = 1; i <= shown.size(); ++i) {
        // The extra pass with -2 sends the last range: first is at least 0, so -2 cannot be its
        // neighbour. Rows 9, 5 and 4 give 9...9 and then 4...5.
        const int row = i < shown.size() ? shown.at(i)->getModelRow() : -2;
        if (row == first - 1) {
            first = row;
            continue;
        }
        emit dataChanged(index(first, 0), index(last, lastColumn), QVector<int>());
        first = row;
        last = row;
    }
}

// For batches that need no analysis: partners and obsolete marks are not looked at. As no existing
// alarm is passed on, the idents must be new to the model; a known one would get a second row and
// its colours would be counted twice.
void AlarmsModel::updateAlarmsBypassAnalyze(const AlarmMap& batch)
{
    for (auto it = batch.constBegin(); it != batch.constEnd(); ++it) {
        const AlarmPtr& alarm = it.value();
        alarm->setModel(this);
        if (m_config.embeddedFiltersMatch(alarm)) {
            addAlarmMatchingFilter(alarm, AlarmPtr());
        } else {
            addAlarmNotMatchingFilter(alarm, AlarmPtr());
        }
    }
    processAlarmsToAppend();
    if (m_source && !m_source->isRequireDelayedPostFiltering()) {
        AlarmMap ready;
        m_config.queryExtendedProperties(m_source->getMode(), batch, ready);
    }
}

// Gives the same set of values to each listed alarm, whether it is waiting in the buffer, shown or
// hidden. Idents that the model does not know are passed over.
void AlarmsModel::applyExtendedProperties(QList<AlarmIdent> alarmIds, PropertiesSet alarmValues)
{
    if (m_source && m_source->isRequireDelayedPostFiltering()) {
        return;
    }
    const int lastColumn = m_columns.size() - 1;
    for (const AlarmIdent& ident : qAsConst(alarmIds)) {
        {
            QMutexLocker lock(&m_mutex);
            const auto buffered = m_buffer.constFind(ident);
            // A waiting alarm will take the place of the one in the model at the next processing,
            // so the values go to it and the row is left alone. The lock ends with this block and
            // is free again before dataChanged is emitted.
            if (buffered != m_buffer.constEnd()) {
                buffered.value()->copyProperties(alarmValues);
                continue;
            }
        }
        const AlarmPtr alarm = m_alarms.value(ident);
        if (!alarm) {
            continue;
        }
        alarm->copyProperties(alarmValues);
        const int row = alarm->getModelRow();
        if (row >= 0) {
            emit dataChanged(index(row, 0), index(row, lastColumn), QVector<int>());
        }
    }
}

// ---- Live values ----

void AlarmsModel::updatePeriodGone()
{
    MSG_DEBUG(this) << "period expired for live DPE values, processing";
    const int trigger = m_config.getLiveValuesTriggerType();
    if (trigger == AlarmModelConfiguration::LiveValuesNone) {
        MSG_DEBUG(this) << "no live DPE values required";
        return;
    }
    const bool onlyMatching = trigger == AlarmModelConfiguration::LiveValuesFiltered;
    // Values from before this time are due: at 12:00:00 with a period of 60000 the limit is
    // 11:59:00. The cast comes before the minus, so the negation works on a signed 64-bit number.
    const QDateTime limit = QDateTime::currentDateTime().addMSecs(-qint64(m_config.getLiveDpeRefreshPeriod()));
    int count = 0;
    for (auto it = m_alarms.constBegin(); it != m_alarms.constEnd(); ++it) {
        if (it.value()->needRefreshLiveValue(onlyMatching, limit)) {
            m_liveValues->addRequest(it.key());
            ++count;
        }
    }
    MSG_DEBUG(this) << "add live requests for " << count << " alarm(s)";
}

// Stores the value in the alarms and widens one range of changed rows, without a repaint: updates
// in rows 12, 3 and 8 give 3...12. updateLiveValuesBatchDone announces the range later, so many
// values cost one signal.
void AlarmsModel::newLiveDpeValue(QList<AlarmIdent> alarmIds, QVariant rawValue, QString fmtValue, QDateTime valueTime)
{
    MSG_DEBUG(this) << "new live value arrived for " << alarmIds.size() << " DPE(s)";
    if (m_liveValueColumn < 0) {
        MSG_DEBUG(this) << "no live DPE value column";
        return;
    }
    for (const AlarmIdent& ident : qAsConst(alarmIds)) {
        const AlarmPtr alarm = m_alarms.value(ident);
        // An alarm that has left the model by now, or that does not take the value, is skipped and
        // not counted.
        if (!alarm || !alarm->setLiveDpeValue(rawValue, fmtValue, valueTime)) {
            continue;
        }
        ++m_liveUpdatedCount;
        const int row = alarm->getModelRow();
        if (row < 0) {
            continue; // hidden: keeps the value, nothing to repaint
        }
        if (m_liveFirstRow < 0) {
            m_liveFirstRow = row;
            m_liveLastRow = row;
        } else {
            m_liveFirstRow = qMin(m_liveFirstRow, row);
            m_liveLastRow = qMax(m_liveLastRow, row);
        }
    }
    MSG_DEBUG(this) << "finish processing live DPE value, total alarms updated " << m_liveUpdatedCount;
}

void AlarmsModel::updateLiveValuesBatchDone()
{
    MSG_DEBUG(this) << "live DPEs update batch done, total alarms updated " << m_liveUpdatedCount << " of "
                    << m_alarms.size();
    if (m_liveUpdatedCount == 0 || m_alarms.isEmpty()) {
        return;
    }
    // Rows removed since the values arrived may have shortened the table.
    const int lastRow = qMin(m_liveLastRow, rowCount() - 1);
    // The range is still -1 if just hidden alarms got values, and then nothing is announced. Rows
    // inside the range without a new value are repainted as well, since one signal cannot leave
    // holes.
    if (m_liveFirstRow >= 0 && m_liveFirstRow <= lastRow) {
        emit dataChanged(index(m_liveFirstRow, 0), index(lastRow, m_columns.size() - 1),
            QVector<int> { Qt::DisplayRole, Qt::EditRole });
    }
    m_liveUpdatedCount = 0;
    m_liveFirstRow = -1;
    m_liveLastRow = -1;
}

// ---- Diagnostics ----

void AlarmsModel::debugPrintCounts() const
{
    int properties = 0;
    for (auto it = m_alarms.constBegin(); it != m_alarms.constEnd(); ++it) {
        properties += it.value()->size();
    }
    MSG_WARNING(this) << "model contains " << m_alarms.size() << " alarms with " << properties << " attributes";
}

// Checks the rule the other methods rely on: the alarm in row n carries the number n. Mismatches
// are logged, not corrected. It must not run during a removal, when the gap holds null pointers
// and the numbers are out of date.
void AlarmsModel::checkRowNumbering() const
{
    for (int row = m_rows->size() - 1; row >= 0; --row) {
        if (m_rows->at(row)->getModelRow() != row) {
            MSG_CRITICAL(this) << "Row mismatch at " << row << ": alarm contains " << m_rows->at(row)->getModelRow();
        }
    }
}
