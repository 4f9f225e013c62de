// Copies of the notes file that sync clients leave beside it when they cannot
// merge two versions themselves.
#pragma once

#include <QString>
#include <QStringList>

namespace conflictcopies {

// The subfolder of the store folder that merged copies are moved into.
inline constexpr auto mergedFolderName = "merged";

// The names the sync clients of Linux desktops give such a copy of notes.json:
//   "notes.sync-conflict-20261216-101010-ABCDEFG.json" (Syncthing),
//   "notes (conflicted copy [account ]2026-12-16 101010).json" (Nextcloud, ownCloud),
//   "notes_conflict-[account-]20261216-101010.json" (their older form),
//   "notes (Laptop's conflicted copy 2026-12-16).json" (Dropbox),
//   "notes (SFConflict anna@example.org 2026-12-16-10-10-10).json" (Seafile),
//   "notes.Conflict.json" (Resilio Sync), "notes.json.conflicted" (pCloud),
//   "notes-laptop-safeBackup-0001.json" (onedrive),
//   "notes.conflict1.json", "notes.json..path1" (rclone bisync).
[[nodiscard]] bool isConflictCopy(const QString& fileName);

// Full paths of the conflict copies in folder, oldest name first.
[[nodiscard]] QStringList find(const QString& folder);

// Moves the copy into the "merged" subfolder beside it, under a free name.
// False when it could not be moved; it is then left where it is.
[[nodiscard]] bool moveToMerged(const QString& path);

} // namespace conflictcopies
