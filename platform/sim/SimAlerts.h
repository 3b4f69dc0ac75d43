#pragma once

#include "AlertQueryHandler.h"
#include "OaStubExport.h"
#include "SimAlertRecord.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

// The alerts of the simulated project and the alert queries over them. On first use (instance(), also run when
// the QCoreApplication is made) it registers as the runtime's alert query handler, as the reader of the project
// file's "alarmScript" section and for project changes (a new project forgets every alert and connection).
//
// Scripted operations (test harness, alarm script, demo panel) each form one change transaction, or one together
// inside beginChange/endChange: at its end every open alert connection whose query matches a changed row, before
// or after the change, gets one DpHLGroup with those rows. Element names: "[Sys:]dp.a.b" ("dp." the root).
//
// Queries: dpQueryConnectSingle answers the current alert table, dpQuery the current table or, with TIMERANGE,
// the history. REMOTE 'X' reads system X (unknown or disconnected: error), none the own system, ALL every
// connected system. A query that does not parse is accepted and answered with one error group naming the
// position.
//
// UI thread only; nothing is locked.
class OASTUB_EXPORT SimAlerts : public AlertQueryHandler
{
public:
    static SimAlerts& instance();

    // A new CAME row of `range` (the detail number); an active alert of another range goes first. A valid `value`
    // is set on the element first (value hot links).
    bool came(const QString& element, int range, const QVariant& value = QVariant(), QString* error = nullptr);
    // A WENT row for the element's active alert; both rows are pushed.
    bool went(const QString& element, const QVariant& value = QVariant(), QString* error = nullptr);
    // Every alert of the element that waits for an acknowledgement, with its partner row.
    bool acknowledge(const QString& element, QString* error = nullptr);
    bool acknowledge(const SimAlertRecord::Key& alert, QString* error = nullptr);
    // The alert as a panel names it when it acknowledges it: the alert config of its element
    // ("[Sys:]dp.a.b:_alert_hdl.N."), its time and its count.
    bool acknowledge(const QString& alertConfig, const QDateTime& time, int count, QString* error = nullptr);
    // On the element's newest current alert and its partner row.
    bool addComment(const QString& element, const QString& comment, QString* error = nullptr);
    bool setObsolete(const QString& element, bool obsolete, QString* error = nullptr);
    // Value only (value hot links), inside the running transaction.
    bool setValue(const QString& element, const QVariant& value, QString* error = nullptr);

    // What an element's alerts are now, for a caller that acts only when there is something to do: a current row
    // (for a comment), an active CAME alert (to go), a row that waits for an acknowledgement. All false for an
    // element that is unknown or has no alert config.
    struct ElementAlerts
    {
        bool current = false;
        bool active = false;
        bool waitsForAck = false;
    };
    ElementAlerts elementAlerts(const QString& element) const;
    void beginChange();
    void endChange();

    // Alert times from this clock (ms since the epoch) instead of the wall clock; 0 returns to the wall clock.
    void setFixedTime(qint64 msSinceEpoch);
    // 0 while the wall clock runs.
    qint64 fixedTime() const;

    // Rows of a system (own system for an empty name), in the order made.
    QVector<SimAlertRecord> history(const QString& system = QString()) const;
    QVector<SimAlertRecord> currentAlerts(const QString& system = QString()) const;
    int connectionCount() const;
    // Forgets every alert; connections stay open.
    void clearAlerts();
    // Runs the "alarmScript" section of a JSON file (an object holding that key) against the installed project.
    bool loadScript(const QString& path, QString& error);

    // AlertQueryHandler
    int dpQueryConnectSingle(
        const CharString& query, unsigned& connId, bool wantAnswer, HotLinkWaitForAnswer* callback, bool del) override;
    int dpQueryDisconnect(unsigned connId, HotLinkWaitForAnswer* callback) override;
    int dpQuery(const CharString& query, HotLinkWaitForAnswer* callback, bool del) override;

private:
    SimAlerts();
    ~SimAlerts() override;
    SimAlerts(const SimAlerts&) = delete;
    SimAlerts& operator=(const SimAlerts&) = delete;

    class Private;
    std::unique_ptr<Private> d; // owned
};
