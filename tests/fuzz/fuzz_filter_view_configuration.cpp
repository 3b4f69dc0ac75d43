// Feeds arbitrary text to the reader of the filter statistics layout.
#include "FilterViewConfiguration.h"
#include "FuzzQuietLog.h"

#include <cstddef>
#include <cstdint>

namespace {

const FuzzQuietLog* g_log = nullptr;
// Static storage is needed: QCoreApplication keeps referring to argc and argv for as long as it
// lives.
int g_argc = 1;
char g_name[] = "fuzz_filter_view_configuration";
char* g_argv[] = { g_name, nullptr };

// The sum is no true count: it mixes in rows, columns and text sizes so that these getters are
// called on each item of the tree.
int countItems(const QList<FilterViewItemConfiguration>& items)
{
    int count = 0;
    for (const FilterViewItemConfiguration& item : items) {
        count += 1 + item.getRow() + item.getColumn() + item.getFilterDp().size();
        QList<FilterViewItemConfiguration> children;
        // The children come as shared pointers, so they are copied into a list of values for the
        // recursive call.
        for (const QSharedPointer<FilterViewItemConfiguration>& child : item.getChildren())
            children.append(*child);
        count += countItems(children);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // libFuzzer calls this once before the first input, so g_log is set by the time a
    // configuration is built with it.
    g_log = &FuzzQuietLog::instance(&g_argc, g_argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    FilterViewConfiguration config(g_log);
    if (config.parse(text)) {
        // Every accessor the statistics view reads after a successful parse.
        const FilterGridViewConfiguration& grid = config.getGridConfig();
        // Writing to a volatile keeps the compiler from dropping the reads as unused.
        volatile int sink = config.getType() + grid.getFrameShape() + grid.getFrameShadow() + grid.getFrameLineWidth()
            + grid.getFrameSpacing() + grid.getItemShape() + grid.getItemShadow() + grid.getBackColorSource()
            + grid.getForeColorSource() + grid.getItemTextFormat().size() + countItems(grid.getItems())
            + countItems(config.getTreeConfig().getItems());
        (void)sink;
        const FilterViewConfiguration copy(config);
        (void)copy.getTreeConfig().getItems().size();
    } else {
        (void)config.isValidationFailed();
        (void)config.getError().size();
        config.reset();
    }
    return 0;
}
