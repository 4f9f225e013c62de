// What a screen reader hears of a menu's rows: a row that can be checked is a
// check box, off or on; a row that opens a submenu has a popup and says so in
// its description; the name is the row's title without the key shown beside
// it (that is its shortcut). Qt's own rows say neither.
#pragma once

class QAccessibleInterface;
class QAction;

namespace menurowaccessible {

// Lets every row of every QMenu be described this way. Again after a new
// application object: the end of one drops the factories; twice is harmless.
void install();

// The interface for an action that is a row of a menu; null for one that is not.
[[nodiscard]] QAccessibleInterface* make(QAction* action);

} // namespace menurowaccessible
