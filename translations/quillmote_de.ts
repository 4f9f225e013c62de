<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>About</name>
    <message>
        <source>Made by %1</source>
        <translation>Von %1</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Datenschutz</translation>
    </message>
    <message>
        <source>Quillmote doesn&apos;t collect any data. Your notes are stored only in your own %1 (or %2). The app only contacts %3 to check for new versions, and sends no personal information.</source>
        <translation>Quillmote sammelt keine Daten. Deine Notizen liegen nur in deinem eigenen %1 (oder %2). Das Programm wendet sich nur an %3, um nach neuen Versionen zu suchen, und sendet keine persönlichen Daten.</translation>
    </message>
    <message>
        <source>Quillmote doesn&apos;t collect any data. Your notes are stored only in your own %1 (or %2). The app goes online only to check for new versions, and sends no personal information.</source>
        <translation>Quillmote sammelt keine Daten. Deine Notizen liegen nur in deinem eigenen %1 (oder %2). Das Programm geht nur online, um nach neuen Versionen zu suchen, und sendet keine persönlichen Daten.</translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Quillmote</source>
        <translation>Über Quillmote</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>AppController</name>
    <message>
        <source>Quillmote</source>
        <translation>Quillmote</translation>
    </message>
    <message>
        <source>Your notes cannot be saved. Quit anyway?</source>
        <translation>Deine Notizen können nicht gesichert werden. Trotzdem beenden?</translation>
    </message>
    <message>
        <source>%1

What was typed since the last successful save is lost on quitting.</source>
        <translation>%1

Was seit dem letzten gelungenen Sichern geschrieben wurde, geht beim Beenden verloren.</translation>
    </message>
    <message>
        <source>Export All Notes…</source>
        <translation>Alle Notizen exportieren …</translation>
    </message>
    <message>
        <source>Quit Anyway</source>
        <translation>Trotzdem beenden</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Missed reminder (due %1)</source>
        <translation>Verpasste Erinnerung (fällig %1)</translation>
    </message>
    <message>
        <source>Reminder (due %1)</source>
        <translation>Erinnerung (fällig %1)</translation>
    </message>
    <message>
        <source>The notes were not reloaded: they cannot be saved (%1), and reloading would lose what was typed since the last save.</source>
        <translation>Die Notizen wurden nicht neu geladen: Sie lassen sich nicht sichern (%1), und ein Neuladen würde verlieren, was seit dem letzten Sichern geschrieben wurde.</translation>
    </message>
</context>
<context>
    <name>AppMenus</name>
    <message>
        <source>Quillmote</source>
        <translation>Quillmote</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Undo, clipboard and selection in the focused note.</source>
        <translation>Widerrufen, Zwischenablage und Auswahl in der aktiven Notiz.</translation>
    </message>
    <message>
        <source>Text styles, sizes, fonts and colors in the focused note.</source>
        <translation>Schriftstile, -größen, Schriften und Farben in der aktiven Notiz.</translation>
    </message>
    <message>
        <source>Commands for all notes: new note, show or hide, arrange, preferences, import and export.</source>
        <translation>Befehle für alle Notizen: neue Notiz, ein- oder ausblenden, anordnen, Einstellungen, Import und Export.</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>The program&apos;s own path is unknown.</source>
        <translation>Der Pfad des Programms ist unbekannt.</translation>
    </message>
    <message>
        <source>The folder “%1” could not be created.</source>
        <translation>Der Ordner „%1“ konnte nicht angelegt werden.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Hide the notes.</source>
        <translation>Die Notizen ausblenden.</translation>
    </message>
    <message>
        <source>Hide the notes when they are shown, else show them.</source>
        <translation>Die Notizen ausblenden, wenn sie zu sehen sind, sonst einblenden.</translation>
    </message>
    <message>
        <source>Bring the notes to the front.</source>
        <translation>Die Notizen nach vorne holen.</translation>
    </message>
    <message>
        <source>Collapse every note.</source>
        <translation>Alle Notizen einklappen.</translation>
    </message>
    <message>
        <source>Expand every note.</source>
        <translation>Alle Notizen ausklappen.</translation>
    </message>
    <message>
        <source>Load the notes again from the notes file.</source>
        <translation>Die Notizen erneut aus der Notizdatei laden.</translation>
    </message>
    <message>
        <source>Save the notes and quit the running Quillmote.</source>
        <translation>Die Notizen sichern und das laufende Quillmote beenden.</translation>
    </message>
    <message>
        <source>Sticky notes for the desktop. Started while it runs, it hands the command to the running Quillmote; without a command it shows the notes.</source>
        <translation>Haftnotizen für den Schreibtisch. Wird das Programm gestartet, während es schon läuft, gibt es den Befehl an das laufende Quillmote weiter; ohne Befehl zeigt es die Notizen.</translation>
    </message>
    <message>
        <source>Show the notes (the default).</source>
        <translation>Die Notizen zeigen (Voreinstellung).</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>Unerwartetes Argument: %1</translation>
    </message>
    <message>
        <source>Give at most one command.</source>
        <translation>Höchstens einen Befehl angeben.</translation>
    </message>
    <message>
        <source>quillmote: another start is still starting; try again.</source>
        <translation>quillmote: Ein anderer Start läuft noch an; bitte erneut versuchen.</translation>
    </message>
    <message>
        <source>quillmote: the running Quillmote does not answer.</source>
        <translation>quillmote: Das laufende Quillmote antwortet nicht.</translation>
    </message>
    <message>
        <source>Open Find in Notes, looking for the words that follow.</source>
        <translation>„In Notizen suchen“ öffnen und nach den folgenden Wörtern suchen.</translation>
    </message>
    <message>
        <source>[text]</source>
        <translation>[Text]</translation>
    </message>
    <message>
        <source>Open the list of backups to bring notes back from.</source>
        <translation>Die Liste der Sicherungen öffnen, aus denen sich Notizen zurückholen lassen.</translation>
    </message>
    <message>
        <source>Make a new note, holding the text that follows (&quot;-&quot;: the text standard input gives).</source>
        <translation>Eine neue Notiz anlegen, die den folgenden Text enthält (&quot;-&quot;: den Text der Standardeingabe).</translation>
    </message>
    <message>
        <source>With --find: the words to look for. With --new-note: the note&apos;s text, or &quot;-&quot; to read it from standard input (at most 1 MiB).</source>
        <translation>Mit --find: die gesuchten Wörter. Mit --new-note: der Text der Notiz oder &quot;-&quot;, um ihn von der Standardeingabe zu lesen (höchstens 1 MiB).</translation>
    </message>
    <message>
        <source>The text for the new note is larger than %1 MiB, the most a note made from the command line may hold; no note was made.</source>
        <translation>Der Text für die neue Notiz ist größer als %1 MiB, das Höchstmaß für eine Notiz von der Befehlszeile; es wurde keine Notiz angelegt.</translation>
    </message>
    <message>
        <source>No text was given; no note was made.</source>
        <translation>Es wurde kein Text angegeben; es wurde keine Notiz angelegt.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show</source>
        <translation>Zeigen</translation>
    </message>
    <message>
        <source>Snooze 10 Minutes</source>
        <translation>10 Minuten später</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Erledigt</translation>
    </message>
</context>
<context>
    <name>FindWindow</name>
    <message>
        <source>Find in Notes</source>
        <translation>In Notizen suchen</translation>
    </message>
    <message>
        <source>Search the notes</source>
        <translation>Die Notizen durchsuchen</translation>
    </message>
    <message>
        <source>Notes found</source>
        <translation>Gefundene Notizen</translation>
    </message>
    <message>
        <source>No notes contain “%1”.</source>
        <translation>Keine Notiz enthält „%1“.</translation>
    </message>
</context>
<context>
    <name>Fonts</name>
    <message>
        <source>System (%1)</source>
        <translation>System (%1)</translation>
    </message>
</context>
<context>
    <name>ImportExport</name>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Export All Notes</source>
        <translation>Alle Notizen exportieren</translation>
    </message>
    <message>
        <source>Plain text (*.txt)</source>
        <translation>Reiner Text (*.txt)</translation>
    </message>
    <message>
        <source>Text and rich text (*.txt *.text *.md *.markdown *.rtf *.rtfd)</source>
        <translation>Text und formatierter Text (*.txt *.text *.md *.markdown *.rtf *.rtfd)</translation>
    </message>
    <message>
        <source>Markdown (*.md *.markdown)</source>
        <translation>Markdown (*.md *.markdown)</translation>
    </message>
    <message>
        <source>Import Notes</source>
        <translation>Notizen importieren</translation>
    </message>
</context>
<context>
    <name>ImportOthers</name>
    <message>
        <source>Xfce Notes</source>
        <translation>Xfce-Notizen</translation>
    </message>
    <message>
        <source>Sticky Notes (Linux Mint)</source>
        <translation>Haftnotizen (Linux Mint)</translation>
    </message>
    <message>
        <source>Sticky Notes (GNOME)</source>
        <translation>Haftnotizen (GNOME)</translation>
    </message>
</context>
<context>
    <name>ImportOthersWindow</name>
    <message>
        <source>%1 — 1 note</source>
        <translation>%1 — 1 Notiz</translation>
    </message>
    <message>
        <source>%1 — %2 notes</source>
        <translation>%1 — %2 Notizen</translation>
    </message>
    <message>
        <source>(%1 already imported)</source>
        <translation>(%1 bereits importiert)</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(leer)</translation>
    </message>
    <message>
        <source>1 note cannot be read and stays behind</source>
        <translation>1 Notiz ist nicht lesbar und bleibt zurück</translation>
    </message>
    <message>
        <source>%1 notes cannot be read and stay behind</source>
        <translation>%1 Notizen sind nicht lesbar und bleiben zurück</translation>
    </message>
    <message>
        <source>Import from Other Programs</source>
        <translation>Aus anderen Programmen importieren</translation>
    </message>
    <message>
        <source>No notes of another sticky-notes program were found on this computer.</source>
        <translation>Auf diesem Computer wurden keine Notizen eines anderen Haftnotizen-Programms gefunden.</translation>
    </message>
    <message>
        <source>Notes of these programs were found on this computer. Tick the ones to bring into Quillmote; their own files stay as they are.</source>
        <translation>Auf diesem Computer wurden Notizen dieser Programme gefunden. Kreuze an, welche in Quillmote übernommen werden sollen; ihre eigenen Dateien bleiben unverändert.</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Import the ticked programs&apos; notes</source>
        <translation>Die Notizen der angekreuzten Programme importieren</translation>
    </message>
    <message>
        <source>Tick a program to import its notes.</source>
        <translation>Kreuze ein Programm an, um seine Notizen zu importieren.</translation>
    </message>
    <message>
        <source>Every note of these programs is already here.</source>
        <translation>Alle Notizen dieser Programme sind schon da.</translation>
    </message>
    <message>
        <source>1 note imported.</source>
        <translation>1 Notiz importiert.</translation>
    </message>
    <message>
        <source>%1 notes imported.</source>
        <translation>%1 Notizen importiert.</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Top Left</source>
        <translation>Oben links</translation>
    </message>
    <message>
        <source>Top Right</source>
        <translation>Oben rechts</translation>
    </message>
    <message>
        <source>About Quillmote</source>
        <translation>Über Quillmote</translation>
    </message>
    <message>
        <source>New Note</source>
        <translation>Neue Notiz</translation>
    </message>
    <message>
        <source>Hide Notes</source>
        <translation>Notizen ausblenden</translation>
    </message>
    <message>
        <source>Show Notes</source>
        <translation>Notizen einblenden</translation>
    </message>
    <message>
        <source>Bring Notes to Front</source>
        <translation>Notizen nach vorne holen</translation>
    </message>
    <message>
        <source>Collapse All</source>
        <translation>Alle einklappen</translation>
    </message>
    <message>
        <source>Expand All</source>
        <translation>Alle ausklappen</translation>
    </message>
    <message>
        <source>Arrange Notes</source>
        <translation>Notizen anordnen</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>Magnetic Edges</source>
        <translation>Magnetische Kanten</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Raster</translation>
    </message>
    <message>
        <source>Open at Login</source>
        <translation>Beim Anmelden öffnen</translation>
    </message>
    <message>
        <source>Import Notes…</source>
        <translation>Notizen importieren …</translation>
    </message>
    <message>
        <source>Export All Notes…</source>
        <translation>Alle Notizen exportieren …</translation>
    </message>
    <message>
        <source>Reload Notes</source>
        <translation>Notizen neu laden</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Updates suchen …</translation>
    </message>
    <message>
        <source>Check for Updates Automatically</source>
        <translation>Automatisch nach Updates suchen</translation>
    </message>
    <message>
        <source>Notes: %1</source>
        <translation>Notizen: %1</translation>
    </message>
    <message>
        <source>Quit Quillmote</source>
        <translation>Quillmote beenden</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Widerrufen</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einsetzen</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>Einsetzen und Stil anpassen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Bigger</source>
        <translation>Größer</translation>
    </message>
    <message>
        <source>Smaller</source>
        <translation>Kleiner</translation>
    </message>
    <message>
        <source>Show Fonts</source>
        <translation>Schriften einblenden</translation>
    </message>
    <message>
        <source>Show Colors</source>
        <translation>Farben einblenden</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Fine (10 pt)</source>
        <translation>Fein (10 pt)</translation>
    </message>
    <message>
        <source>Normal (20 pt)</source>
        <translation>Normal (20 pt)</translation>
    </message>
    <message>
        <source>Coarse (40 pt)</source>
        <translation>Grob (40 pt)</translation>
    </message>
    <message>
        <source>Bulleted List</source>
        <translation>Aufzählung</translation>
    </message>
    <message>
        <source>Numbered List</source>
        <translation>Nummerierte Liste</translation>
    </message>
    <message>
        <source>Checklist</source>
        <translation>Checkliste</translation>
    </message>
    <message>
        <source>Remind Me…</source>
        <translation>Erinnern …</translation>
    </message>
    <message>
        <source>Remove Reminder</source>
        <translation>Erinnerung entfernen</translation>
    </message>
    <message>
        <source>Keep Below Other Windows</source>
        <translation>Hinter anderen Fenstern halten</translation>
    </message>
    <message>
        <source>Show on All Workspaces</source>
        <translation>Auf allen Arbeitsflächen zeigen</translation>
    </message>
</context>
<context>
    <name>Menus</name>
    <message>
        <source>Opens a submenu.</source>
        <translation>Öffnet ein Untermenü.</translation>
    </message>
</context>
<context>
    <name>Note</name>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>RTFD document (*.rtfd)</source>
        <translation>RTFD-Dokument (*.rtfd)</translation>
    </message>
    <message>
        <source>Rich Text Format (*.rtf)</source>
        <translation>Rich Text Format (*.rtf)</translation>
    </message>
    <message>
        <source>The note could not be exported to “%1”.</source>
        <translation>Die Notiz konnte nicht nach „%1“ exportiert werden.</translation>
    </message>
    <message>
        <source>Export Note</source>
        <translation>Notiz exportieren</translation>
    </message>
    <message>
        <source>Translucent</source>
        <translation>Durchscheinend</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Show Fonts…</source>
        <translation>Schriften einblenden …</translation>
    </message>
    <message>
        <source>Show Colors…</source>
        <translation>Farben einblenden …</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>Ausklappen</translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation>Einklappen</translation>
    </message>
    <message>
        <source>Export Note…</source>
        <translation>Notiz exportieren …</translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation>„%1“ ist schon vorhanden. Möchtest du es ersetzen?</translation>
    </message>
    <message>
        <source>Bulleted List</source>
        <translation>Aufzählung</translation>
    </message>
    <message>
        <source>Numbered List</source>
        <translation>Nummerierte Liste</translation>
    </message>
    <message>
        <source>Checklist</source>
        <translation>Checkliste</translation>
    </message>
    <message>
        <source>Markdown (*.md *.markdown)</source>
        <translation>Markdown (*.md *.markdown)</translation>
    </message>
    <message>
        <source>Remind Me…</source>
        <translation>Erinnern …</translation>
    </message>
    <message>
        <source>Remove Reminder</source>
        <translation>Erinnerung entfernen</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>Keep Below Other Windows</source>
        <translation>Hinter anderen Fenstern halten</translation>
    </message>
    <message>
        <source>Show on All Workspaces</source>
        <translation>Auf allen Arbeitsflächen zeigen</translation>
    </message>
    <message>
        <source>Lock Text</source>
        <translation>Text sperren</translation>
    </message>
</context>
<context>
    <name>NoteController</name>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Font (whole note)</source>
        <translation>Schrift (ganze Notiz)</translation>
    </message>
    <message>
        <source>Smaller text</source>
        <translation>Kleinere Schrift</translation>
    </message>
    <message>
        <source>Larger text</source>
        <translation>Größere Schrift</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>Delete note</source>
        <translation>Notiz löschen</translation>
    </message>
    <message>
        <source>Delete this note?</source>
        <translation>Diese Notiz löschen?</translation>
    </message>
    <message>
        <source>This can&apos;t be undone.</source>
        <translation>Das lässt sich nicht widerrufen.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Choose the note&apos;s color.</source>
        <translation>Die Farbe der Notiz wählen.</translation>
    </message>
    <message>
        <source>Choose the font of the whole note.</source>
        <translation>Die Schrift der ganzen Notiz wählen.</translation>
    </message>
    <message>
        <source>Make the whole note&apos;s text one step smaller.</source>
        <translation>Den Text der ganzen Notiz eine Stufe kleiner machen.</translation>
    </message>
    <message>
        <source>Make the whole note&apos;s text one step larger.</source>
        <translation>Den Text der ganzen Notiz eine Stufe größer machen.</translation>
    </message>
    <message>
        <source>Delete this note; a note with text asks before it goes.</source>
        <translation>Diese Notiz löschen; eine Notiz mit Text fragt vorher nach.</translation>
    </message>
    <message>
        <source>Text size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>Note text</source>
        <translation>Notiztext</translation>
    </message>
    <message>
        <source>The note&apos;s text. Tab moves to the buttons of the top bar; %1 opens the More menu.</source>
        <translation>Der Text der Notiz. Tab springt zu den Knöpfen der oberen Leiste; %1 öffnet das Menü „Mehr“.</translation>
    </message>
    <message>
        <source>Top bar</source>
        <translation>Obere Leiste</translation>
    </message>
    <message>
        <source>daily</source>
        <translation>täglich</translation>
    </message>
    <message>
        <source>on weekdays</source>
        <translation>werktags</translation>
    </message>
    <message>
        <source>weekly</source>
        <translation>wöchentlich</translation>
    </message>
    <message>
        <source>Reminder: %1</source>
        <translation>Erinnerung: %1</translation>
    </message>
    <message>
        <source>(set in %1)</source>
        <translation>(gestellt in %1)</translation>
    </message>
    <message>
        <source>Reminder</source>
        <translation>Erinnerung</translation>
    </message>
    <message>
        <source>Text locked</source>
        <translation>Text gesperrt</translation>
    </message>
    <message>
        <source>The text is locked: it cannot be changed. Lock Text in the More menu unlocks it.</source>
        <translation>Der Text ist gesperrt und kann nicht geändert werden. „Text sperren“ im Menü „Mehr“ hebt die Sperre auf.</translation>
    </message>
    <message>
        <source>Text styles, fonts, colors, translucency, collapsing, where the window stays, locking the text and export (%1).</source>
        <translation>Schriftstile, Schriften, Farben, Durchscheinen, Einklappen, wo das Fenster bleibt, Sperren des Textes und Export (%1).</translation>
    </message>
</context>
<context>
    <name>NoteTextEdit</name>
    <message>
        <source>No Guesses Found</source>
        <translation>Keine Vorschläge</translation>
    </message>
    <message>
        <source>Add to Dictionary</source>
        <translation>Zum Wörterbuch hinzufügen</translation>
    </message>
    <message>
        <source>Ignore Spelling</source>
        <translation>Schreibweise ignorieren</translation>
    </message>
</context>
<context>
    <name>Palette</name>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
</context>
<context>
    <name>ReminderWindow</name>
    <message>
        <source>Remind Me</source>
        <translation>Erinnern</translation>
    </message>
    <message>
        <source>When the note comes back to the front, and how often.</source>
        <translation>Wann die Notiz wieder nach vorne kommt und wie oft.</translation>
    </message>
    <message>
        <source>Remind me:</source>
        <translation>Erinnern:</translation>
    </message>
    <message>
        <source>Sets the reminder for %1.</source>
        <translation>Stellt die Erinnerung auf %1.</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>&amp;On:</source>
        <translation>&amp;Am:</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>On Weekdays</source>
        <translation>Werktags</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Repeat:</source>
        <translation>&amp;Wiederholen:</translation>
    </message>
    <message>
        <source>Set Reminder</source>
        <translation>Erinnerung stellen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>In an Hour</source>
        <translation>In einer Stunde</translation>
    </message>
    <message>
        <source>This Evening at 18:00</source>
        <translation>Heute Abend um 18:00</translation>
    </message>
    <message>
        <source>Tomorrow Evening at 18:00</source>
        <translation>Morgen Abend um 18:00</translation>
    </message>
    <message>
        <source>Tomorrow at 9:00</source>
        <translation>Morgen um 9:00</translation>
    </message>
    <message>
        <source>Next Monday at 9:00</source>
        <translation>Nächsten Montag um 9:00</translation>
    </message>
</context>
<context>
    <name>RestoreWindow</name>
    <message>
        <source>%1 — cannot be read</source>
        <translation>%1 — nicht lesbar</translation>
    </message>
    <message>
        <source>%1 — 1 note</source>
        <translation>%1 — 1 Notiz</translation>
    </message>
    <message>
        <source>%1 — %2 notes</source>
        <translation>%1 — %2 Notizen</translation>
    </message>
    <message>
        <source>Restore Notes</source>
        <translation>Notizen wiederherstellen</translation>
    </message>
    <message>
        <source>Quillmote keeps a copy of the notes each day. Restoring adds the notes of a copy that are missing now, and older texts of notes as extra notes; it changes no current note.</source>
        <translation>Quillmote legt jeden Tag eine Kopie der Notizen an. Wiederherstellen fügt die Notizen einer Kopie hinzu, die jetzt fehlen, und ältere Fassungen von Notizen als zusätzliche Notizen; keine aktuelle Notiz wird verändert.</translation>
    </message>
    <message>
        <source>No backups yet.</source>
        <translation>Noch keine Sicherungen.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Every note of this backup is already there.</source>
        <translation>Jede Notiz dieser Sicherung ist schon vorhanden.</translation>
    </message>
    <message>
        <source>1 note brought back.</source>
        <translation>1 Notiz zurückgeholt.</translation>
    </message>
    <message>
        <source>%1 notes brought back.</source>
        <translation>%1 Notizen zurückgeholt.</translation>
    </message>
</context>
<context>
    <name>SaveMonitor</name>
    <message>
        <source>Your notes cannot be saved: %1

Quillmote keeps them in memory and tries again every few seconds. Do not quit before they are saved, or export them first.</source>
        <translation>Deine Notizen können nicht gesichert werden: %1

Quillmote behält sie im Speicher und versucht es alle paar Sekunden erneut. Beende das Programm nicht, bevor sie gesichert sind, oder exportiere sie vorher.</translation>
    </message>
</context>
<context>
    <name>Store</name>
    <message>
        <source>%1 is not a regular file and could not be moved aside (%2). It is left as it is, and the notes cannot be saved until it is removed.</source>
        <translation>%1 ist keine gewöhnliche Datei und ließ sich nicht beiseiteschieben (%2). Sie bleibt, wie sie ist, und die Notizen können erst gesichert werden, wenn sie entfernt ist.</translation>
    </message>
    <message>
        <source>%1 was not a regular file; it was moved to %2.</source>
        <translation>%1 war keine gewöhnliche Datei; sie wurde nach %2 verschoben.</translation>
    </message>
    <message>
        <source>%1 could not be read (%2); it is kept as it is.</source>
        <translation>%1 ließ sich nicht lesen (%2); sie bleibt, wie sie ist.</translation>
    </message>
    <message>
        <source>%1 could not be read, and no whole copy of it could be made (%2). It is kept as it is until one can be made.</source>
        <translation>%1 ließ sich nicht lesen, und es ließ sich keine vollständige Kopie davon anlegen (%2). Sie bleibt, wie sie ist, bis eine Kopie möglich ist.</translation>
    </message>
    <message>
        <source>%1 could not be read; a copy of it was kept beside it.</source>
        <translation>%1 ließ sich nicht lesen; eine Kopie davon liegt daneben.</translation>
    </message>
    <message>
        <source>The unreadable %1 cannot be copied whole before it is replaced (%2).</source>
        <translation>Die unlesbare %1 lässt sich vor dem Ersetzen nicht vollständig kopieren (%2).</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2), so it is not written over.</source>
        <translation>%1 lässt sich nicht lesen (%2), daher wird sie nicht überschrieben.</translation>
    </message>
    <message>
        <source>The notes could not be encoded: a note has a value JSON cannot hold.</source>
        <translation>Die Notizen ließen sich nicht kodieren: Eine Notiz hat einen Wert, den JSON nicht fassen kann.</translation>
    </message>
    <message>
        <source>%1 belongs to another user, who could read and replace every note. Quillmote neither reads nor writes notes there; move it aside, or make it yours.</source>
        <translation>%1 gehört einem anderen Benutzer, der jede Notiz lesen und ersetzen könnte. Quillmote liest und schreibt dort keine Notizen; schiebe es beiseite oder mache es zu deinem.</translation>
    </message>
</context>
<context>
    <name>StoreSession</name>
    <message>
        <source>The backup %1 cannot be read.</source>
        <translation>Die Sicherung %1 lässt sich nicht lesen.</translation>
    </message>
    <message>
        <source>The notes kept on this computer (%1) cannot be read, so they were not added to those in %2. The file is left where it is.</source>
        <translation>Die auf diesem Computer gespeicherten Notizen (%1) lassen sich nicht lesen und wurden daher nicht zu denen in %2 hinzugefügt. Die Datei bleibt, wo sie ist.</translation>
    </message>
    <message>
        <source>The notes kept on this computer were added to those in %1, where they are kept from now on. The old file is kept as %2.</source>
        <translation>Die auf diesem Computer gespeicherten Notizen wurden zu denen in %1 hinzugefügt, wo sie von nun an aufbewahrt werden. Die alte Datei bleibt als %2 erhalten.</translation>
    </message>
</context>
<context>
    <name>StoreSession</name>
</context>
<context>
    <name>Texts</name>
    <message>
        <source>Saved in: %1 › Quillmote</source>
        <translation>Gesichert in: %1 › Quillmote</translation>
    </message>
    <message>
        <source>Each file becomes a new note.</source>
        <translation>Jede Datei wird zu einer neuen Notiz.</translation>
    </message>
    <message>
        <source>Quillmote Notes.txt</source>
        <translation>Quillmote-Notizen.txt</translation>
    </message>
    <message>
        <source>Couldn&apos;t change Open at Login</source>
        <translation>„Beim Anmelden öffnen“ ließ sich nicht ändern</translation>
    </message>
    <message>
        <source>Saved on this Mac (iCloud unavailable)</source>
        <translation>Auf diesem Mac gesichert (iCloud nicht verfügbar)</translation>
    </message>
    <message>
        <source>Show File in Finder</source>
        <translation>Datei im Finder zeigen</translation>
    </message>
    <message>
        <source>Show File in File Manager</source>
        <translation>Datei im Dateimanager zeigen</translation>
    </message>
    <message>
        <source>Show in Dock</source>
        <translation>Im Dock zeigen</translation>
    </message>
    <message>
        <source>Show in Taskbar</source>
        <translation>In der Taskleiste zeigen</translation>
    </message>
    <message>
        <source>Show in Menu Bar</source>
        <translation>In der Menüleiste zeigen</translation>
    </message>
    <message>
        <source>Show in System Tray</source>
        <translation>Im Infobereich zeigen</translation>
    </message>
    <message>
        <source>Move Quillmote to the Applications folder and try again.</source>
        <translation>Lege Quillmote in den Ordner „Programme“ und versuche es erneut.</translation>
    </message>
    <message>
        <source>Check that the autostart folder can be written and try again.</source>
        <translation>Prüfe, ob der Autostart-Ordner beschreibbar ist, und versuche es erneut.</translation>
    </message>
    <message>
        <source>on your Mac</source>
        <translation>auf deinem Mac</translation>
    </message>
    <message>
        <source>on your computer</source>
        <translation>auf deinem Computer</translation>
    </message>
    <message>
        <source>Saved on this computer</source>
        <translation>Auf diesem Computer gesichert</translation>
    </message>
</context>
<context>
    <name>Update</name>
    <message>
        <source>Quillmote</source>
        <translation>Quillmote</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Diese Version überspringen</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates</source>
        <translation>Suche nach Updates fehlgeschlagen</translation>
    </message>
    <message>
        <source>Please check your internet connection and try again.</source>
        <translation>Bitte prüfe deine Internetverbindung und versuche es erneut.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Quillmote ist auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>Quillmote %1 is the latest version.</source>
        <translation>Quillmote %1 ist die neueste Version.</translation>
    </message>
    <message>
        <source>Quillmote %1 is available</source>
        <translation>Quillmote %1 ist verfügbar</translation>
    </message>
    <message>
        <source>You have version %1.</source>
        <translation>Du hast Version %1.</translation>
    </message>
    <message>
        <source>What&apos;s new:</source>
        <translation>Neu:</translation>
    </message>
</context>
<context>
    <name>Welcome</name>
    <message>
        <source>Hi!</source>
        <translation>Hallo!</translation>
    </message>
    <message>
        <source>Everything saves automatically to %1 › Quillmote.</source>
        <translation>Alles wird automatisch in %1 › Quillmote gesichert.</translation>
    </message>
    <message>
        <source>Quillmote by Varnholt — %1</source>
        <translation>Quillmote von Varnholt — %1</translation>
    </message>
    <message>
        <source>Everything saves automatically on this computer.</source>
        <translation>Alles wird automatisch auf diesem Computer gesichert.</translation>
    </message>
    <message>
        <source>Quillmote by Varnholt</source>
        <translation>Quillmote von Varnholt</translation>
    </message>
    <message>
        <source>Top bar: color (palette), font (Aa), size (− / +).</source>
        <translation>Obere Leiste: Farbe (Palette), Schrift (Aa), Größe (− / +).</translation>
    </message>
    <message>
        <source>Circled dots (More): bold, lists, translucent, collapse, export.</source>
        <translation>Kreis mit Punkten (Mehr): fett, Listen, durchscheinend, einklappen, exportieren.</translation>
    </message>
    <message>
        <source>Right-click the top bar for all commands.</source>
        <translation>Rechtsklick auf die obere Leiste zeigt alle Befehle.</translation>
    </message>
    <message>
        <source>Double-click it to collapse the note.</source>
        <translation>Doppelklick darauf klappt die Notiz ein.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>quillmote: no private folder can be made for the instance socket (XDG_RUNTIME_DIR, ~/.cache, ~).
</source>
        <translation>quillmote: Für den Instanz-Socket lässt sich kein privater Ordner anlegen (XDG_RUNTIME_DIR, ~/.cache, ~).
</translation>
    </message>
    <message>
        <source>Another Quillmote (host %1, process %2) owns the notes in %3. This start changes nothing; use that one, or quit it first.</source>
        <translation>Ein anderes Quillmote (Rechner %1, Prozess %2) verwaltet die Notizen in %3. Dieser Start ändert nichts; verwende jenes oder beende es zuerst.</translation>
    </message>
    <message>
        <source>quillmote: no graphical session is available (neither DISPLAY nor WAYLAND_DISPLAY is set).
</source>
        <translation>quillmote: Keine grafische Sitzung verfügbar (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt).
</translation>
    </message>
    <message>
        <source>Cannot listen on %1.</source>
        <translation>Kann nicht auf %1 lauschen.</translation>
    </message>
    <message>
        <source>quillmote: another Quillmote took over the notes in %1; this one saved and quits.
</source>
        <translation>quillmote: Ein anderes Quillmote hat die Notizen in %1 übernommen; dieses hat gesichert und wird beendet.
</translation>
    </message>
</context>
<context>
    <name>menumodel</name>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>Rechtschreibung während der Eingabe prüfen</translation>
    </message>
    <message>
        <source>Find in Notes…</source>
        <translation>In Notizen suchen …</translation>
    </message>
    <message>
        <source>Spelling</source>
        <translation>Rechtschreibung</translation>
    </message>
    <message>
        <source>Restore Notes…</source>
        <translation>Notizen wiederherstellen …</translation>
    </message>
    <message>
        <source>Import from Other Programs…</source>
        <translation>Aus anderen Programmen importieren …</translation>
    </message>
</context>
<context>
    <name>richtext</name>
    <message>
        <source>The document “%1” could not be saved: %2</source>
        <translation>Das Dokument „%1“ konnte nicht gesichert werden: %2</translation>
    </message>
    <message>
        <source>the folder “%1” cannot be made.</source>
        <translation>der Ordner „%1“ kann nicht angelegt werden.</translation>
    </message>
</context>
<context>
    <name>rtfdpackage</name>
    <message>
        <source>The data could not be flushed to the disk.</source>
        <translation>Die Daten konnten nicht auf den Datenträger geschrieben werden.</translation>
    </message>
    <message>
        <source>The document “%1” could not be saved because an attachment has an unusable name: “%2”.</source>
        <translation>Das Dokument „%1“ konnte nicht gesichert werden, weil ein Anhang einen unbrauchbaren Namen hat: „%2“.</translation>
    </message>
    <message>
        <source>The document “%1” could not be saved because its folder does not exist.</source>
        <translation>Das Dokument „%1“ konnte nicht gesichert werden, weil sein Ordner nicht existiert.</translation>
    </message>
    <message>
        <source>The document “%1” could not be saved: %2</source>
        <translation>Das Dokument „%1“ konnte nicht gesichert werden: %2</translation>
    </message>
    <message>
        <source>The document “%1” could not be replaced.</source>
        <translation>Das Dokument „%1“ konnte nicht ersetzt werden.</translation>
    </message>
    <message>
        <source>The document “%1” could not be saved in its place.</source>
        <translation>Das Dokument „%1“ konnte nicht an seiner Stelle gesichert werden.</translation>
    </message>
</context>
<context>
    <name>safefile</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is too large to be a notes file</source>
        <translation>sie ist zu groß für eine Notizdatei</translation>
    </message>
    <message>
        <source>the copy could not be written whole</source>
        <translation>die Kopie konnte nicht vollständig geschrieben werden</translation>
    </message>
</context>
<context>
    <name>safefile::Target</name>
    <message>
        <source>it is a link to something that is not a regular file</source>
        <translation>es ist ein Verweis auf etwas, das keine gewöhnliche Datei ist</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
</context>
<context>
    <name>texts</name>
    <message>
        <source>Backups in: %1</source>
        <translation>Sicherungen in: %1</translation>
    </message>
</context>
</TS>
