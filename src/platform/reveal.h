// Showing a file in the desktop's file manager with the file selected.
#pragma once

#include <QString>

namespace reveal {

// Asks the file manager (org.freedesktop.FileManager1 ShowItems, waiting at most
// a short while for an answer) to show filePath selected; when nothing answers,
// opens its folder instead. False when neither could be asked.
bool showInFileManager(const QString& filePath);

} // namespace reveal
