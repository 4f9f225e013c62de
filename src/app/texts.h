// The product's user-visible texts that more than one place needs, and the one
// table of words that name places of the operating system (they differ between
// Linux and macOS).
#pragma once

#include <QString>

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

struct WordRow
{
    Word word;
    const char16_t* onMacOS;
    const char16_t* onLinux;
};

// Linux and macOS side by side; everything else reads the same on both.
inline constexpr std::array<WordRow, 6> platformWords{{
    {Word::SavedLocally, u"Saved on this Mac (iCloud unavailable)",
     u"Saved on this computer (cloud folder unavailable)"},
    {Word::ShowFile, u"Show File in Finder", u"Show File in File Manager"},
    {Word::ShowInDock, u"Show in Dock", u"Show in Taskbar"},
    {Word::ShowInMenuBar, u"Show in Menu Bar", u"Show in System Tray"},
    {Word::LoginFixHint, u"Move Quillmote to the Applications folder and try again.",
     u"Check that the autostart folder can be written and try again."},
    {Word::OnYourComputer, u"on your Mac", u"on your computer"},
}};

[[nodiscard]] QString word(Word which, Platform platform = currentPlatform());

// "Saved in: <cloud> › Quillmote", or the local storage line.
[[nodiscard]] QString storageLine(bool usingCloud, const QString& cloudName,
                                  Platform platform = currentPlatform());

// "Backups in: ~/.local/share/Quillmote/backups" (the home folder as "~").
[[nodiscard]] QString backupLine(const QString& folder);

inline constexpr auto appName = u"Quillmote";
inline constexpr auto importMessage = u"Each file becomes a new note.";
inline constexpr auto exportFileName = u"Quillmote Notes.txt";
inline constexpr auto loginFailedTitle = u"Couldn't change Open at Login";

// Informative text of the open-at-login failure alert.
[[nodiscard]] QString loginFailedText(const QString& error, Platform platform = currentPlatform());

} // namespace texts
