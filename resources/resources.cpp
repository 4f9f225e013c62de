// Keeps the embedded icon linked into the program: a static library's resource
// object would otherwise be dropped by the linker as unreferenced.
#include <QtGlobal>

void quillmoteInitResources()
{
    Q_INIT_RESOURCE(quillmote_icons);
}
