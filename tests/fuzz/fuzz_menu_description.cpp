// Feeds arbitrary text as the menu of a CTRL answer to the popup menu parser, then walks and copies what it read.
// The first byte picks the shape of the answer around the text, so that the mapping checks are reached too.
#include "FuzzQuietLog.h"
#include "MenuDescription.h"

#include <IntegerVar.h>
#include <MappingVar.h>
#include <MixedVar.h>
#include <TextVar.h>

#include <cstddef>
#include <cstdint>

namespace {

const FuzzQuietLog* g_log = nullptr;
int g_argc = 1;
char g_name[] = "fuzz_menu_description";
char* g_argv[] = { g_name, nullptr };

int walk(const MenuDescription& item)
{
    int sum
        = 1 + item.getType() + item.getValue() + item.getLabel().size() + int(item.isEnabled()) + int(item.isChecked());
    for (const QSharedPointer<MenuDescription>& child : item.getItems())
        sum += walk(*child);
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    g_log = &FuzzQuietLog::instance(&g_argc, g_argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t shape = data[0];
    const CharString text(reinterpret_cast<const char*>(data + 1), int(size - 1));

    MappingVar answer;
    Variable* menu = new TextVar(text);
    if (shape & 1)
        menu = new MixedVar(menu);
    answer.setAt(new TextVar("menu"), menu);
    answer.setAt(new TextVar("menuX"), (shape & 2) ? static_cast<Variable*>(new TextVar("1")) : new IntegerVar(1));
    if (!(shape & 4))
        answer.setAt(new TextVar("menuY"), new IntegerVar(2));

    const MenuDescription description(g_log, QStringLiteral("fuzzFunction"), &answer);
    (void)walk(description);
    MenuDescription copy(description);
    const MenuDescription moved(std::move(copy));
    (void)walk(moved);
    return 0;
}
