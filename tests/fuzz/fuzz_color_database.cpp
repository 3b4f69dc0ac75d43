// Feeds arbitrary text to the reader of colour database files, resolves the aliases of what it read and blinks it.
#include "Color.h"
#include "ColorEngineInspector.h"
#include "FuzzQuietLog.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

const FuzzQuietLog* g_log = nullptr;
int g_argc = 1;
char g_name[] = "fuzz_color_database";
char* g_argv[] = { g_name, nullptr };

} // namespace

class ColorDatabaseFuzzer
{
public:
    static void run(const QByteArray& content)
    {
        QByteArray bytes = content;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        const QMap<QString, QSharedPointer<Color>> colors = ColorEngineInspector::parseColorDatabase(g_log, buffer);
        for (const QSharedPointer<Color>& color : colors)
            color->resolveAliases(colors);
        for (int tick = 0; tick < 8; ++tick) {
            for (const QSharedPointer<Color>& color : colors) {
                color->dynamicColorTick();
                (void)color->getActiveColor().isValid();
            }
        }
        // What getColor does with a name the files do not hold.
        QSharedPointer<Color> asName(new Color(g_log, QString::fromUtf8(content)));
        ColorEngineInspector::parseColorValue(g_log, asName, asName->getName());
        asName->ensureNotEmpty();
        asName->goToNextColor();
        (void)asName->getActiveColor().isValid();
    }
};

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    g_log = &FuzzQuietLog::instance(&g_argc, g_argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ColorDatabaseFuzzer::run(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    return 0;
}
