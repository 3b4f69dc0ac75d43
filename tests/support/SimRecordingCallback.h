#pragma once

#include <HotLinkWaitForAnswer.h>

#include <QStringList>
#include <functional>
#include <memory>

// Callback of the platform tests: writes every delivery into a shared log as "<name> <kind>: <answer text>" and
// tells through `alive` whether it still exists. `onDelivery` runs after each delivery was logged.
class SimRecordingCallback : public HotLinkWaitForAnswer
{
public:
    SimRecordingCallback(const QString& name, QStringList* log);
    ~SimRecordingCallback() override;

    void callBack(DpMsgAnswer& answer) override;
    void hotLinkCallBack(DpMsgAnswer& answer) override;
    void hotLinkCallBack(DpHLGroup& group) override;

    std::shared_ptr<bool> alive() const { return m_alive; }
    std::function<void(SimRecordingCallback*)> onDelivery;

private:
    void record(const QString& text);

    QString m_name;
    QStringList* m_log; // not owned
    std::shared_ptr<bool> m_alive;
};
