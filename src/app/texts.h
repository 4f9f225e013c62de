// The product's user-visible texts that more than one place needs, and the one
// table of words that name places of the operating system (they differ between
// Linux and macOS).
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

namespace texts {

enum class Platform
{
    Linux,
    MacOS,
};

// The platform this build runs on.
[[nodiscard]] constexpr Platform currentPlatform()
{
#ifdef Q_OS_MACOS
    return Platform::MacOS;
#else
    return Platform::Linux;
#endif
}

enum class Word
{
    SavedLocally,   // storage line when the cloud folder is not in use
    ShowFile,       // the command that shows the store file
    ShowInDock,     // the taskbar presence toggle
    ShowInMenuBar,  // the tray icon toggle
    LoginFixHint,   // first sentence of the open-at-login failure alert
    OnYourComputer, // inside the privacy statement
};

// English source texts; word() hands out their translation.
struct WordRow
{
    Word word;
    const char* onMacOS;
    const char* onLinux;
};

// Linux and macOS side by side; everything else reads the same on both.
inline constexpr std::array<WordRow, 6> platformWords{{
    {Word::SavedLocally, QT_TRANSLATE_NOOP("Texts", "Saved on this Mac (iCloud unavailable)"),
     QT_TRANSLATE_NOOP("Texts", "Saved on this computer")},
    {Word::ShowFile, QT_TRANSLATE_NOOP("Texts", "Show File in Finder"),
     QT_TRANSLATE_NOOP("Texts", "Show File in File Manager")},
    {Word::ShowInDock, QT_TRANSLATE_NOOP("Texts", "Show in Dock"),
     QT_TRANSLATE_NOOP("Texts", "Show in Taskbar")},
    {Word::ShowInMenuBar, QT_TRANSLATE_NOOP("Texts", "Show in Menu Bar"),
     QT_TRANSLATE_NOOP("Texts", "Show in System Tray")},
    {Word::LoginFixHint,
     QT_TRANSLATE_NOOP("Texts", "Move Quillmote to the Applications folder and try again."),
     QT_TRANSLATE_NOOP("Texts", "Check that the autostart folder can be written and try again.")},
    {Word::OnYourComputer, QT_TRANSLATE_NOOP("Texts", "on your Mac"),
     QT_TRANSLATE_NOOP("Texts", "on your computer")},
}};

[[nodiscard]] QString word(Word which, Platform platform = currentPlatform());

// "Saved in: <cloud> › Quillmote", or the local storage line.
[[nodiscard]] QString storageLine(bool usingCloud, const QString& cloudName,
                                  Platform platform = currentPlatform());

// "Backups in: ~/.local/share/Quillmote/backups" (the home folder as "~").
[[nodiscard]] QString backupLine(const QString& folder);

inline constexpr auto appName = u"Quillmote";
[[nodiscard]] QString importMessage();
// The proposed name of the export of all notes.
[[nodiscard]] QString exportFileName();
[[nodiscard]] QString loginFailedTitle();

// Informative text of the open-at-login failure alert.
[[nodiscard]] QString loginFailedText(const QString& error, Platform platform = currentPlatform());

} // namespace texts
