// Any bytes: the reader either refuses them or gives a file that is written
// and read back to an equal file, and written again to the same bytes.
#include "storejson.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto file = storejson::decode(bytes);
    if (!file)
        return 0;
    const auto encoded = storejson::encode(*file);
    if (!encoded)
        std::abort(); // a file that reads holds only finite numbers
    const auto again = storejson::decode(*encoded);
    if (!again || !(*again == *file))
        std::abort();
    if (storejson::encode(*again) != encoded)
        std::abort();
    return 0;
}
