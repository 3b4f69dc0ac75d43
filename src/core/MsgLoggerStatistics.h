#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggerEnums.h"

#include <QDateTime>
#include <QLabel>
#include <QSharedPointer>

class DialogLogHistory;
class MsgLoggerModel;

// Label that counts the messages of a log buffer, takes the colour of the worst stored severity and opens the message
// history on a click. Announces each new critical message once through criticalMessage(). Runs in the user-interface
// thread only; messages added in other threads reach it through the event loop.
class ALARMMODELS_EXPORT MsgLoggerStatistics : public QLabel
{
    Q_OBJECT

public:
    explicit MsgLoggerStatistics(QWidget* parent = nullptr);
    ~MsgLoggerStatistics() override;

    // Shows the given buffer at once; a null buffer shows no messages.
    void setModel(const QSharedPointer<MsgLoggerModel>& buffer);

signals:
    void criticalMessage(const QString& message);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void contentChanged(int count, MsgLoggerEnums::LogSeverity maxSeverity);
    void dialogDestroyed(QObject* obj);

private:
    void setColor(const QColor& color);

    QSharedPointer<MsgLoggerModel> m_buffer;
    DialogLogHistory* m_dialog = nullptr; // not owned: a child of this label that deletes itself when closed
    QDateTime m_lastCriticalTime; // newest critical message already announced
};
