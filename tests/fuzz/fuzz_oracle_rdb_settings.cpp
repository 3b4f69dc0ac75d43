// Feeds arbitrary text to the reader of the Oracle archive settings as the element's value, twice, with a host that
// answers each password request at once (tied or untied), then reads every setting.
#include "FuzzQuietLog.h"
#include "OracleRdbSettings.h"

#include <DpHLGroup.h>
#include <TextVar.h>

#include <QObject>

#include <cstddef>
#include <cstdint>

namespace {

const FuzzQuietLog* g_log = nullptr;
int g_argc = 1;
char g_name[] = "fuzz_oracle_rdb_settings";
char* g_argv[] = { g_name, nullptr };
bool g_tiedAnswer = false;

void deliver(OracleRdbSettings* settings, const QByteArray& text)
{
    DpHLGroup group;
    group.appendItem(DpIdentifier(), new TextVar(text.constData()));
    static_cast<HotLinkWaitForAnswer*>(settings)->hotLinkCallBack(group);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    g_log = &FuzzQuietLog::instance(&g_argc, g_argv);
    OracleRdbSettings* settings = OracleRdbSettings::getInstance(g_log);
    QObject::connect(settings, &OracleRdbSettings::passwordDecodeRequested, [settings](const QString& encoded) {
        if (g_tiedAnswer) {
            settings->setPassWord(encoded + QStringLiteral("-clear"), encoded);
        } else {
            settings->setPassWord(encoded.left(8));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OracleRdbSettings* settings = OracleRdbSettings::getInstance(g_log);
    // A text element holds no NUL; the first byte chooses the host's way of answering.
    QByteArray text(reinterpret_cast<const char*>(data), int(size));
    g_tiedAnswer = !text.isEmpty() && (text.at(0) & 1);
    text.replace('\0', ' ');
    deliver(settings, text);
    deliver(settings, text);
    (void)settings->isFilled();
    (void)settings->getMissingDescr().size();
    (void)(settings->getConnect().size() + settings->getUserName().size() + settings->getPassWord().size());
    (void)(settings->getAlarmsLimit() + settings->getBatchSize() + settings->getMaxBatches());
    return 0;
}
