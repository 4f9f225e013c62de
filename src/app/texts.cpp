#include "texts.h"

#include <algorithm>

namespace texts {

QString word(Word which, Platform platform)
{
    const auto row = std::find_if(platformWords.begin(), platformWords.end(),
                                  [which](const WordRow& r) { return r.word == which; });
    Q_ASSERT(row != platformWords.end());
    return QString::fromUtf16(platform == Platform::MacOS ? row->onMacOS : row->onLinux);
}

QString storageLine(bool usingCloud, const QString& cloudName, Platform platform)
{
    if (usingCloud)
        return u"Saved in: " + cloudName + u" \u203A Quillmote";
    return word(Word::SavedLocally, platform);
}

QString loginFailedText(const QString& error, Platform platform)
{
    return word(Word::LoginFixHint, platform) + u"\n\n" + error;
}

} // namespace texts
