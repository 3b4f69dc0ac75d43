#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <DoneCB.h>

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantList>

class MenuDescription;

// The result callback of one mouse-event CTRL call: parses the function's answer as a popup menu description and
// announces a valid one with the event's argument list; an answer that describes no menu is dropped (the description
// logged why).
//
// Owned by the CTRL controller once the call started, which runs execute in the UI thread during the manager's
// dispatch and then deletes it. Logs into the buffer of the processor that made it.
class ALARMMODELS_EXPORT MouseEventDoneCb : public QObject, public DoneCB, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // logParent must not be null.
    MouseEventDoneCb(const MsgLoggingProducer* logParent, const QString& function, const QVariantList& args);
    // A new QObject: connections to the original are not copied.
    MouseEventDoneCb(const MouseEventDoneCb& other);
    ~MouseEventDoneCb() override;

    DoneCB* clone() const override;
    void execute(const Variable* result) override;

signals:
    void menuRequested(QSharedPointer<MenuDescription> menuDescr, QVariantList args);

private:
    QString m_function;
    QVariantList m_args; // as sent: [event, alarm, partner]
};
