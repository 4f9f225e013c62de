<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>About</name>
    <message>
        <source>Made by %1</source>
        <translation>Par %1</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Confidentialité</translation>
    </message>
    <message>
        <source>Quillmote doesn&apos;t collect any data. Your notes are stored only in your own %1 (or %2). The app only contacts %3 to check for new versions, and sends no personal information.</source>
        <translation>Quillmote ne collecte aucune donnée. Vos notes sont enregistrées uniquement dans votre propre %1 (ou %2). L’application ne contacte %3 que pour vérifier s’il existe une nouvelle version, et n’envoie aucune information personnelle.</translation>
    </message>
    <message>
        <source>Quillmote doesn&apos;t collect any data. Your notes are stored only in your own %1 (or %2). The app goes online only to check for new versions, and sends no personal information.</source>
        <translation>Quillmote ne collecte aucune donnée. Vos notes sont enregistrées uniquement dans votre propre %1 (ou %2). L’application ne se connecte à Internet que pour vérifier s’il existe une nouvelle version, et n’envoie aucune information personnelle.</translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Quillmote</source>
        <translation>À propos de Quillmote</translation>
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
        <translation>Vos notes ne peuvent pas être enregistrées. Quitter quand même&#xa0;?</translation>
    </message>
    <message>
        <source>%1

What was typed since the last successful save is lost on quitting.</source>
        <translation>%1

Ce qui a été saisi depuis le dernier enregistrement réussi sera perdu en quittant.</translation>
    </message>
    <message>
        <source>Export All Notes…</source>
        <translation>Exporter toutes les notes…</translation>
    </message>
    <message>
        <source>Quit Anyway</source>
        <translation>Quitter quand même</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Missed reminder (due %1)</source>
        <translation>Rappel manqué (prévu %1)</translation>
    </message>
    <message>
        <source>Reminder (due %1)</source>
        <translation>Rappel (prévu %1)</translation>
    </message>
    <message>
        <source>The notes were not reloaded: they cannot be saved (%1), and reloading would lose what was typed since the last save.</source>
        <translation>Les notes n’ont pas été rechargées : elles ne peuvent pas être enregistrées (%1), et recharger perdrait ce qui a été saisi depuis le dernier enregistrement.</translation>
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
        <translation>Édition</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Undo, clipboard and selection in the focused note.</source>
        <translation>Annulation, presse-papiers et sélection dans la note active.</translation>
    </message>
    <message>
        <source>Text styles, sizes, fonts and colors in the focused note.</source>
        <translation>Styles, tailles, polices et couleurs du texte dans la note active.</translation>
    </message>
    <message>
        <source>Commands for all notes: new note, show or hide, arrange, preferences, import and export.</source>
        <translation>Commandes pour toutes les notes&#xa0;: nouvelle note, afficher ou masquer, disposer, préférences, importation et exportation.</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>The program&apos;s own path is unknown.</source>
        <translation>Le chemin du programme est inconnu.</translation>
    </message>
    <message>
        <source>The folder “%1” could not be created.</source>
        <translation>Le dossier «&#xa0;%1&#xa0;» n’a pas pu être créé.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Hide the notes.</source>
        <translation>Masquer les notes.</translation>
    </message>
    <message>
        <source>Hide the notes when they are shown, else show them.</source>
        <translation>Masquer les notes si elles sont affichées, sinon les afficher.</translation>
    </message>
    <message>
        <source>Bring the notes to the front.</source>
        <translation>Mettre les notes au premier plan.</translation>
    </message>
    <message>
        <source>Collapse every note.</source>
        <translation>Replier toutes les notes.</translation>
    </message>
    <message>
        <source>Expand every note.</source>
        <translation>Déplier toutes les notes.</translation>
    </message>
    <message>
        <source>Load the notes again from the notes file.</source>
        <translation>Recharger les notes depuis le fichier des notes.</translation>
    </message>
    <message>
        <source>Save the notes and quit the running Quillmote.</source>
        <translation>Enregistrer les notes et quitter le Quillmote en cours.</translation>
    </message>
    <message>
        <source>Sticky notes for the desktop. Started while it runs, it hands the command to the running Quillmote; without a command it shows the notes.</source>
        <translation>Des notes autocollantes pour le bureau. Lancé alors qu’il tourne déjà, le programme transmet la commande au Quillmote en cours&#xa0;; sans commande, il affiche les notes.</translation>
    </message>
    <message>
        <source>Show the notes (the default).</source>
        <translation>Afficher les notes (par défaut).</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>Argument inattendu&#xa0;: %1</translation>
    </message>
    <message>
        <source>Give at most one command.</source>
        <translation>Donnez au plus une commande.</translation>
    </message>
    <message>
        <source>quillmote: another start is still starting; try again.</source>
        <translation>quillmote&#xa0;: un autre lancement est encore en cours&#xa0;; réessayez.</translation>
    </message>
    <message>
        <source>quillmote: the running Quillmote does not answer.</source>
        <translation>quillmote&#xa0;: le Quillmote en cours ne répond pas.</translation>
    </message>
    <message>
        <source>Open Find in Notes, looking for the words that follow.</source>
        <translation>Ouvrir «&#xa0;Rechercher dans les notes&#xa0;» en cherchant les mots qui suivent.</translation>
    </message>
    <message>
        <source>[text]</source>
        <translation>[texte]</translation>
    </message>
    <message>
        <source>Open the list of backups to bring notes back from.</source>
        <translation>Ouvrir la liste des sauvegardes d’où restaurer des notes.</translation>
    </message>
    <message>
        <source>Make a new note, holding the text that follows (&quot;-&quot;: the text standard input gives).</source>
        <translation>Créer une nouvelle note contenant le texte qui suit (&quot;-&quot;&#xa0;: le texte de l’entrée standard).</translation>
    </message>
    <message>
        <source>With --find: the words to look for. With --new-note: the note&apos;s text, or &quot;-&quot; to read it from standard input (at most 1 MiB).</source>
        <translation>Avec --find&#xa0;: les mots à rechercher. Avec --new-note&#xa0;: le texte de la note, ou &quot;-&quot; pour le lire sur l’entrée standard (1&#xa0;Mio au plus).</translation>
    </message>
    <message>
        <source>The text for the new note is larger than %1 MiB, the most a note made from the command line may hold; no note was made.</source>
        <translation>Le texte de la nouvelle note dépasse %1&#xa0;Mio, le maximum pour une note créée en ligne de commande&#xa0;; aucune note n’a été créée.</translation>
    </message>
    <message>
        <source>No text was given; no note was made.</source>
        <translation>Aucun texte n’a été donné&#xa0;; aucune note n’a été créée.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Snooze 10 Minutes</source>
        <translation>Répéter dans 10 minutes</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
</context>
<context>
    <name>FindWindow</name>
    <message>
        <source>Find in Notes</source>
        <translation>Rechercher dans les notes</translation>
    </message>
    <message>
        <source>Search the notes</source>
        <translation>Rechercher dans les notes</translation>
    </message>
    <message>
        <source>Notes found</source>
        <translation>Notes trouvées</translation>
    </message>
    <message>
        <source>No notes contain “%1”.</source>
        <translation>Aucune note ne contient « %1 ».</translation>
    </message>
</context>
<context>
    <name>Fonts</name>
    <message>
        <source>System (%1)</source>
        <translation>Système (%1)</translation>
    </message>
</context>
<context>
    <name>ImportExport</name>
    <message>
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message>
        <source>Export All Notes</source>
        <translation>Exporter toutes les notes</translation>
    </message>
    <message>
        <source>Plain text (*.txt)</source>
        <translation>Texte brut (*.txt)</translation>
    </message>
    <message>
        <source>Text and rich text (*.txt *.text *.md *.markdown *.rtf *.rtfd)</source>
        <translation>Texte et texte enrichi (*.txt *.text *.md *.markdown *.rtf *.rtfd)</translation>
    </message>
    <message>
        <source>Markdown (*.md *.markdown)</source>
        <translation>Markdown (*.md *.markdown)</translation>
    </message>
    <message>
        <source>Import Notes</source>
        <translation>Importer des notes</translation>
    </message>
</context>
<context>
    <name>ImportOthers</name>
    <message>
        <source>Xfce Notes</source>
        <translation>Notes Xfce</translation>
    </message>
    <message>
        <source>Sticky Notes (Linux Mint)</source>
        <translation>Notes adhésives (Linux Mint)</translation>
    </message>
    <message>
        <source>Sticky Notes (GNOME)</source>
        <translation>Notes adhésives (GNOME)</translation>
    </message>
</context>
<context>
    <name>ImportOthersWindow</name>
    <message>
        <source>%1 — 1 note</source>
        <translation>%1 — 1 note</translation>
    </message>
    <message>
        <source>%1 — %2 notes</source>
        <translation>%1 — %2 notes</translation>
    </message>
    <message>
        <source>(%1 already imported)</source>
        <translation>(%1 déjà importées)</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(vide)</translation>
    </message>
    <message>
        <source>1 note cannot be read and stays behind</source>
        <translation>1 note est illisible et reste en place</translation>
    </message>
    <message>
        <source>%1 notes cannot be read and stay behind</source>
        <translation>%1 notes sont illisibles et restent en place</translation>
    </message>
    <message>
        <source>Import from Other Programs</source>
        <translation>Importer depuis d’autres programmes</translation>
    </message>
    <message>
        <source>No notes of another sticky-notes program were found on this computer.</source>
        <translation>Aucune note d’un autre programme de notes adhésives n’a été trouvée sur cet ordinateur.</translation>
    </message>
    <message>
        <source>Notes of these programs were found on this computer. Tick the ones to bring into Quillmote; their own files stay as they are.</source>
        <translation>Des notes de ces programmes ont été trouvées sur cet ordinateur. Cochez celles à reprendre dans Quillmote&#xa0;; leurs propres fichiers restent inchangés.</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message>
        <source>Import the ticked programs&apos; notes</source>
        <translation>Importer les notes des programmes cochés</translation>
    </message>
    <message>
        <source>Tick a program to import its notes.</source>
        <translation>Cochez un programme pour importer ses notes.</translation>
    </message>
    <message>
        <source>Every note of these programs is already here.</source>
        <translation>Toutes les notes de ces programmes sont déjà là.</translation>
    </message>
    <message>
        <source>1 note imported.</source>
        <translation>1 note importée.</translation>
    </message>
    <message>
        <source>%1 notes imported.</source>
        <translation>%1 notes importées.</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Top Left</source>
        <translation>En haut à gauche</translation>
    </message>
    <message>
        <source>Top Right</source>
        <translation>En haut à droite</translation>
    </message>
    <message>
        <source>About Quillmote</source>
        <translation>À propos de Quillmote</translation>
    </message>
    <message>
        <source>New Note</source>
        <translation>Nouvelle note</translation>
    </message>
    <message>
        <source>Hide Notes</source>
        <translation>Masquer les notes</translation>
    </message>
    <message>
        <source>Show Notes</source>
        <translation>Afficher les notes</translation>
    </message>
    <message>
        <source>Bring Notes to Front</source>
        <translation>Mettre les notes au premier plan</translation>
    </message>
    <message>
        <source>Collapse All</source>
        <translation>Tout replier</translation>
    </message>
    <message>
        <source>Expand All</source>
        <translation>Tout déplier</translation>
    </message>
    <message>
        <source>Arrange Notes</source>
        <translation>Disposer les notes</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Toujours au premier plan</translation>
    </message>
    <message>
        <source>Magnetic Edges</source>
        <translation>Bords magnétiques</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grille</translation>
    </message>
    <message>
        <source>Open at Login</source>
        <translation>Ouvrir à la connexion</translation>
    </message>
    <message>
        <source>Import Notes…</source>
        <translation>Importer des notes…</translation>
    </message>
    <message>
        <source>Export All Notes…</source>
        <translation>Exporter toutes les notes…</translation>
    </message>
    <message>
        <source>Reload Notes</source>
        <translation>Recharger les notes</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
    <message>
        <source>Check for Updates Automatically</source>
        <translation>Rechercher les mises à jour automatiquement</translation>
    </message>
    <message>
        <source>Notes: %1</source>
        <translation>Notes&#xa0;: %1</translation>
    </message>
    <message>
        <source>Quit Quillmote</source>
        <translation>Quitter Quillmote</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>Coller et adapter le style</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Gras</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Italique</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Souligné</translation>
    </message>
    <message>
        <source>Bigger</source>
        <translation>Plus grand</translation>
    </message>
    <message>
        <source>Smaller</source>
        <translation>Plus petit</translation>
    </message>
    <message>
        <source>Show Fonts</source>
        <translation>Afficher les polices</translation>
    </message>
    <message>
        <source>Show Colors</source>
        <translation>Afficher les couleurs</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Désactivée</translation>
    </message>
    <message>
        <source>Fine (10 pt)</source>
        <translation>Fine (10 pt)</translation>
    </message>
    <message>
        <source>Normal (20 pt)</source>
        <translation>Normale (20 pt)</translation>
    </message>
    <message>
        <source>Coarse (40 pt)</source>
        <translation>Large (40 pt)</translation>
    </message>
    <message>
        <source>Bulleted List</source>
        <translation>Liste à puces</translation>
    </message>
    <message>
        <source>Numbered List</source>
        <translation>Liste numérotée</translation>
    </message>
    <message>
        <source>Checklist</source>
        <translation>Liste de cases à cocher</translation>
    </message>
    <message>
        <source>Remind Me…</source>
        <translation>Me rappeler…</translation>
    </message>
    <message>
        <source>Remove Reminder</source>
        <translation>Supprimer le rappel</translation>
    </message>
    <message>
        <source>Keep Below Other Windows</source>
        <translation>Garder sous les autres fenêtres</translation>
    </message>
    <message>
        <source>Show on All Workspaces</source>
        <translation>Afficher sur tous les espaces de travail</translation>
    </message>
</context>
<context>
    <name>Menus</name>
    <message>
        <source>Opens a submenu.</source>
        <translation>Ouvre un sous-menu.</translation>
    </message>
</context>
<context>
    <name>Note</name>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>RTFD document (*.rtfd)</source>
        <translation>Document RTFD (*.rtfd)</translation>
    </message>
    <message>
        <source>Rich Text Format (*.rtf)</source>
        <translation>Rich Text Format (*.rtf)</translation>
    </message>
    <message>
        <source>The note could not be exported to “%1”.</source>
        <translation>La note n’a pas pu être exportée vers «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>Export Note</source>
        <translation>Exporter la note</translation>
    </message>
    <message>
        <source>Translucent</source>
        <translation>Translucide</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Gras</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Italique</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Souligné</translation>
    </message>
    <message>
        <source>Show Fonts…</source>
        <translation>Afficher les polices…</translation>
    </message>
    <message>
        <source>Show Colors…</source>
        <translation>Afficher les couleurs…</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>Déplier</translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation>Replier</translation>
    </message>
    <message>
        <source>Export Note…</source>
        <translation>Exporter la note…</translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation>«&#xa0;%1&#xa0;» existe déjà. Voulez-vous le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>Bulleted List</source>
        <translation>Liste à puces</translation>
    </message>
    <message>
        <source>Numbered List</source>
        <translation>Liste numérotée</translation>
    </message>
    <message>
        <source>Checklist</source>
        <translation>Liste de cases à cocher</translation>
    </message>
    <message>
        <source>Markdown (*.md *.markdown)</source>
        <translation>Markdown (*.md *.markdown)</translation>
    </message>
    <message>
        <source>Remind Me…</source>
        <translation>Me rappeler…</translation>
    </message>
    <message>
        <source>Remove Reminder</source>
        <translation>Supprimer le rappel</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Toujours au premier plan</translation>
    </message>
    <message>
        <source>Keep Below Other Windows</source>
        <translation>Garder sous les autres fenêtres</translation>
    </message>
    <message>
        <source>Show on All Workspaces</source>
        <translation>Afficher sur tous les espaces de travail</translation>
    </message>
    <message>
        <source>Lock Text</source>
        <translation>Verrouiller le texte</translation>
    </message>
</context>
<context>
    <name>NoteController</name>
    <message>
        <source>Color</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>Font (whole note)</source>
        <translation>Police (toute la note)</translation>
    </message>
    <message>
        <source>Smaller text</source>
        <translation>Texte plus petit</translation>
    </message>
    <message>
        <source>Larger text</source>
        <translation>Texte plus grand</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Plus</translation>
    </message>
    <message>
        <source>Delete note</source>
        <translation>Supprimer la note</translation>
    </message>
    <message>
        <source>Delete this note?</source>
        <translation>Supprimer cette note&#xa0;?</translation>
    </message>
    <message>
        <source>This can&apos;t be undone.</source>
        <translation>Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Choose the note&apos;s color.</source>
        <translation>Choisir la couleur de la note.</translation>
    </message>
    <message>
        <source>Choose the font of the whole note.</source>
        <translation>Choisir la police de toute la note.</translation>
    </message>
    <message>
        <source>Make the whole note&apos;s text one step smaller.</source>
        <translation>Réduire d’un cran le texte de toute la note.</translation>
    </message>
    <message>
        <source>Make the whole note&apos;s text one step larger.</source>
        <translation>Agrandir d’un cran le texte de toute la note.</translation>
    </message>
    <message>
        <source>Delete this note; a note with text asks before it goes.</source>
        <translation>Supprimer cette note&#xa0;; une note contenant du texte demande confirmation.</translation>
    </message>
    <message>
        <source>Text size</source>
        <translation>Taille du texte</translation>
    </message>
    <message>
        <source>Note text</source>
        <translation>Texte de la note</translation>
    </message>
    <message>
        <source>The note&apos;s text. Tab moves to the buttons of the top bar; %1 opens the More menu.</source>
        <translation>Le texte de la note. Tab passe aux boutons de la barre du haut&#xa0;; %1 ouvre le menu «&#xa0;Plus&#xa0;».</translation>
    </message>
    <message>
        <source>Top bar</source>
        <translation>Barre du haut</translation>
    </message>
    <message>
        <source>daily</source>
        <translation>tous les jours</translation>
    </message>
    <message>
        <source>on weekdays</source>
        <translation>en semaine</translation>
    </message>
    <message>
        <source>weekly</source>
        <translation>toutes les semaines</translation>
    </message>
    <message>
        <source>Reminder: %1</source>
        <translation>Rappel : %1</translation>
    </message>
    <message>
        <source>(set in %1)</source>
        <translation>(réglé à %1)</translation>
    </message>
    <message>
        <source>Reminder</source>
        <translation>Rappel</translation>
    </message>
    <message>
        <source>Text locked</source>
        <translation>Texte verrouillé</translation>
    </message>
    <message>
        <source>The text is locked: it cannot be changed. Lock Text in the More menu unlocks it.</source>
        <translation>Le texte est verrouillé : il ne peut pas être modifié. «&#xa0;Verrouiller le texte&#xa0;» dans le menu Plus le déverrouille.</translation>
    </message>
    <message>
        <source>Text styles, fonts, colors, translucency, collapsing, where the window stays, locking the text and export (%1).</source>
        <translation>Styles de texte, polices, couleurs, translucidité, repli, place de la fenêtre, verrouillage du texte et exportation (%1).</translation>
    </message>
</context>
<context>
    <name>NoteTextEdit</name>
    <message>
        <source>No Guesses Found</source>
        <translation>Aucune suggestion</translation>
    </message>
    <message>
        <source>Add to Dictionary</source>
        <translation>Ajouter au dictionnaire</translation>
    </message>
    <message>
        <source>Ignore Spelling</source>
        <translation>Ignorer l’orthographe</translation>
    </message>
</context>
<context>
    <name>Palette</name>
    <message>
        <source>Yellow</source>
        <translation>Jaune</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rose</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
</context>
<context>
    <name>ReminderWindow</name>
    <message>
        <source>Remind Me</source>
        <translation>Me rappeler</translation>
    </message>
    <message>
        <source>When the note comes back to the front, and how often.</source>
        <translation>Quand la note revient au premier plan, et à quelle fréquence.</translation>
    </message>
    <message>
        <source>Remind me:</source>
        <translation>Me rappeler :</translation>
    </message>
    <message>
        <source>Sets the reminder for %1.</source>
        <translation>Règle le rappel pour %1.</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Date et heure</translation>
    </message>
    <message>
        <source>&amp;On:</source>
        <translation>&amp;Le :</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Jamais</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Tous les jours</translation>
    </message>
    <message>
        <source>On Weekdays</source>
        <translation>En semaine</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Toutes les semaines</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Répéter</translation>
    </message>
    <message>
        <source>&amp;Repeat:</source>
        <translation>&amp;Répéter :</translation>
    </message>
    <message>
        <source>Set Reminder</source>
        <translation>Régler le rappel</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>In an Hour</source>
        <translation>Dans une heure</translation>
    </message>
    <message>
        <source>This Evening at 18:00</source>
        <translation>Ce soir à 18:00</translation>
    </message>
    <message>
        <source>Tomorrow Evening at 18:00</source>
        <translation>Demain soir à 18:00</translation>
    </message>
    <message>
        <source>Tomorrow at 9:00</source>
        <translation>Demain à 9:00</translation>
    </message>
    <message>
        <source>Next Monday at 9:00</source>
        <translation>Lundi prochain à 9:00</translation>
    </message>
</context>
<context>
    <name>RestoreWindow</name>
    <message>
        <source>%1 — cannot be read</source>
        <translation>%1 — illisible</translation>
    </message>
    <message>
        <source>%1 — 1 note</source>
        <translation>%1 — 1 note</translation>
    </message>
    <message>
        <source>%1 — %2 notes</source>
        <translation>%1 — %2 notes</translation>
    </message>
    <message>
        <source>Restore Notes</source>
        <translation>Restaurer les notes</translation>
    </message>
    <message>
        <source>Quillmote keeps a copy of the notes each day. Restoring adds the notes of a copy that are missing now, and older texts of notes as extra notes; it changes no current note.</source>
        <translation>Quillmote garde chaque jour une copie des notes. La restauration ajoute les notes d’une copie qui manquent aujourd’hui, et les anciens textes des notes comme notes supplémentaires&#xa0;; elle ne modifie aucune note actuelle.</translation>
    </message>
    <message>
        <source>No backups yet.</source>
        <translation>Aucune sauvegarde pour l’instant.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>Every note of this backup is already there.</source>
        <translation>Toutes les notes de cette sauvegarde sont déjà là.</translation>
    </message>
    <message>
        <source>1 note brought back.</source>
        <translation>1 note restaurée.</translation>
    </message>
    <message>
        <source>%1 notes brought back.</source>
        <translation>%1 notes restaurées.</translation>
    </message>
</context>
<context>
    <name>SaveMonitor</name>
    <message>
        <source>Your notes cannot be saved: %1

Quillmote keeps them in memory and tries again every few seconds. Do not quit before they are saved, or export them first.</source>
        <translation>Vos notes ne peuvent pas être enregistrées&#xa0;: %1

Quillmote les garde en mémoire et réessaie toutes les quelques secondes. Ne quittez pas avant qu’elles soient enregistrées, ou exportez-les d’abord.</translation>
    </message>
</context>
<context>
    <name>Store</name>
    <message>
        <source>%1 is not a regular file and could not be moved aside (%2). It is left as it is, and the notes cannot be saved until it is removed.</source>
        <translation>%1 n’est pas un fichier ordinaire et n’a pas pu être mis de côté (%2). Il est laissé tel quel, et les notes ne pourront être enregistrées qu’une fois qu’il aura été supprimé.</translation>
    </message>
    <message>
        <source>%1 was not a regular file; it was moved to %2.</source>
        <translation>%1 n’était pas un fichier ordinaire&#xa0;; il a été déplacé vers %2.</translation>
    </message>
    <message>
        <source>%1 could not be read (%2); it is kept as it is.</source>
        <translation>%1 n’a pas pu être lu (%2)&#xa0;; il est conservé tel quel.</translation>
    </message>
    <message>
        <source>%1 could not be read, and no whole copy of it could be made (%2). It is kept as it is until one can be made.</source>
        <translation>%1 n’a pas pu être lu, et aucune copie complète n’a pu en être faite (%2). Il est conservé tel quel jusqu’à ce qu’une copie soit possible.</translation>
    </message>
    <message>
        <source>%1 could not be read; a copy of it was kept beside it.</source>
        <translation>%1 n’a pas pu être lu&#xa0;; une copie en a été conservée à côté.</translation>
    </message>
    <message>
        <source>The unreadable %1 cannot be copied whole before it is replaced (%2).</source>
        <translation>Le fichier illisible %1 ne peut pas être copié en entier avant d’être remplacé (%2).</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2), so it is not written over.</source>
        <translation>%1 est illisible (%2), il n’est donc pas écrasé.</translation>
    </message>
    <message>
        <source>The notes could not be encoded: a note has a value JSON cannot hold.</source>
        <translation>Les notes n’ont pas pu être encodées&#xa0;: une note contient une valeur que JSON ne peut pas représenter.</translation>
    </message>
    <message>
        <source>%1 belongs to another user, who could read and replace every note. Quillmote neither reads nor writes notes there; move it aside, or make it yours.</source>
        <translation>%1 appartient à un autre utilisateur, qui pourrait lire et remplacer chaque note. Quillmote n’y lit ni n’y écrit de notes ; déplacez-le ou faites-en le vôtre.</translation>
    </message>
</context>
<context>
    <name>StoreSession</name>
    <message>
        <source>The backup %1 cannot be read.</source>
        <translation>La sauvegarde %1 est illisible.</translation>
    </message>
    <message>
        <source>The notes kept on this computer (%1) cannot be read, so they were not added to those in %2. The file is left where it is.</source>
        <translation>Les notes gardées sur cet ordinateur (%1) ne peuvent pas être lues ; elles n’ont donc pas été ajoutées à celles de %2. Le fichier reste où il est.</translation>
    </message>
    <message>
        <source>The notes kept on this computer were added to those in %1, where they are kept from now on. The old file is kept as %2.</source>
        <translation>Les notes gardées sur cet ordinateur ont été ajoutées à celles de %1, où elles sont désormais conservées. L’ancien fichier est gardé sous le nom %2.</translation>
    </message>
</context>
<context>
    <name>StoreSession</name>
</context>
<context>
    <name>Texts</name>
    <message>
        <source>Saved in: %1 › Quillmote</source>
        <translation>Enregistré dans&#xa0;: %1 › Quillmote</translation>
    </message>
    <message>
        <source>Each file becomes a new note.</source>
        <translation>Chaque fichier devient une nouvelle note.</translation>
    </message>
    <message>
        <source>Quillmote Notes.txt</source>
        <translation>Notes Quillmote.txt</translation>
    </message>
    <message>
        <source>Couldn&apos;t change Open at Login</source>
        <translation>Impossible de modifier «&#xa0;Ouvrir à la connexion&#xa0;»</translation>
    </message>
    <message>
        <source>Saved on this Mac (iCloud unavailable)</source>
        <translation>Enregistré sur ce Mac (iCloud indisponible)</translation>
    </message>
    <message>
        <source>Show File in Finder</source>
        <translation>Afficher le fichier dans le Finder</translation>
    </message>
    <message>
        <source>Show File in File Manager</source>
        <translation>Afficher le fichier dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Show in Dock</source>
        <translation>Afficher dans le Dock</translation>
    </message>
    <message>
        <source>Show in Taskbar</source>
        <translation>Afficher dans la barre des tâches</translation>
    </message>
    <message>
        <source>Show in Menu Bar</source>
        <translation>Afficher dans la barre des menus</translation>
    </message>
    <message>
        <source>Show in System Tray</source>
        <translation>Afficher dans la zone de notification</translation>
    </message>
    <message>
        <source>Move Quillmote to the Applications folder and try again.</source>
        <translation>Déplacez Quillmote dans le dossier «&#xa0;Applications&#xa0;» et réessayez.</translation>
    </message>
    <message>
        <source>Check that the autostart folder can be written and try again.</source>
        <translation>Vérifiez que le dossier de démarrage automatique est accessible en écriture et réessayez.</translation>
    </message>
    <message>
        <source>on your Mac</source>
        <translation>sur votre Mac</translation>
    </message>
    <message>
        <source>on your computer</source>
        <translation>sur votre ordinateur</translation>
    </message>
    <message>
        <source>Saved on this computer</source>
        <translation>Enregistré sur cet ordinateur</translation>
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
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Ignorer cette version</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates</source>
        <translation>Impossible de rechercher des mises à jour</translation>
    </message>
    <message>
        <source>Please check your internet connection and try again.</source>
        <translation>Vérifiez votre connexion à Internet et réessayez.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Vous êtes à jour</translation>
    </message>
    <message>
        <source>Quillmote %1 is the latest version.</source>
        <translation>Quillmote %1 est la version la plus récente.</translation>
    </message>
    <message>
        <source>Quillmote %1 is available</source>
        <translation>Quillmote %1 est disponible</translation>
    </message>
    <message>
        <source>You have version %1.</source>
        <translation>Vous avez la version %1.</translation>
    </message>
    <message>
        <source>What&apos;s new:</source>
        <translation>Nouveautés&#xa0;:</translation>
    </message>
</context>
<context>
    <name>Welcome</name>
    <message>
        <source>Hi!</source>
        <translation>Bonjour&#xa0;!</translation>
    </message>
    <message>
        <source>Everything saves automatically to %1 › Quillmote.</source>
        <translation>Tout est enregistré automatiquement dans %1 › Quillmote.</translation>
    </message>
    <message>
        <source>Quillmote by Varnholt — %1</source>
        <translation>Quillmote par Varnholt — %1</translation>
    </message>
    <message>
        <source>Everything saves automatically on this computer.</source>
        <translation>Tout est enregistré automatiquement sur cet ordinateur.</translation>
    </message>
    <message>
        <source>Quillmote by Varnholt</source>
        <translation>Quillmote par Varnholt</translation>
    </message>
    <message>
        <source>Top bar: color (palette), font (Aa), size (− / +).</source>
        <translation>Barre du haut : couleur (palette), police (Aa), taille (− / +).</translation>
    </message>
    <message>
        <source>Circled dots (More): bold, lists, translucent, collapse, export.</source>
        <translation>Points cerclés (Plus) : gras, listes, translucide, replier, exporter.</translation>
    </message>
    <message>
        <source>Right-click the top bar for all commands.</source>
        <translation>Clic droit sur la barre du haut pour toutes les commandes.</translation>
    </message>
    <message>
        <source>Double-click it to collapse the note.</source>
        <translation>Double-cliquez dessus pour replier la note.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>quillmote: no private folder can be made for the instance socket (XDG_RUNTIME_DIR, ~/.cache, ~).
</source>
        <translation>quillmote&#xa0;: impossible de créer un dossier privé pour le socket de l’instance (XDG_RUNTIME_DIR, ~/.cache, ~).
</translation>
    </message>
    <message>
        <source>Another Quillmote (host %1, process %2) owns the notes in %3. This start changes nothing; use that one, or quit it first.</source>
        <translation>Un autre Quillmote (hôte %1, processus %2) gère les notes de %3. Ce lancement ne change rien&#xa0;; utilisez celui-là, ou quittez-le d’abord.</translation>
    </message>
    <message>
        <source>quillmote: no graphical session is available (neither DISPLAY nor WAYLAND_DISPLAY is set).
</source>
        <translation>quillmote&#xa0;: aucune session graphique n’est disponible (ni DISPLAY ni WAYLAND_DISPLAY n’est défini).
</translation>
    </message>
    <message>
        <source>Cannot listen on %1.</source>
        <translation>Impossible d’écouter sur %1.</translation>
    </message>
    <message>
        <source>quillmote: another Quillmote took over the notes in %1; this one saved and quits.
</source>
        <translation>quillmote : un autre Quillmote a repris les notes de %1 ; celui-ci a enregistré et se ferme.
</translation>
    </message>
</context>
<context>
    <name>menumodel</name>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>Vérifier l’orthographe lors de la frappe</translation>
    </message>
    <message>
        <source>Find in Notes…</source>
        <translation>Rechercher dans les notes…</translation>
    </message>
    <message>
        <source>Spelling</source>
        <translation>Orthographe</translation>
    </message>
    <message>
        <source>Restore Notes…</source>
        <translation>Restaurer les notes…</translation>
    </message>
    <message>
        <source>Import from Other Programs…</source>
        <translation>Importer depuis d’autres programmes…</translation>
    </message>
</context>
<context>
    <name>richtext</name>
    <message>
        <source>The document “%1” could not be saved: %2</source>
        <translation>Le document «&#xa0;%1&#xa0;» n’a pas pu être enregistré&#xa0;: %2</translation>
    </message>
    <message>
        <source>the folder “%1” cannot be made.</source>
        <translation>le dossier «&#xa0;%1&#xa0;» ne peut pas être créé.</translation>
    </message>
</context>
<context>
    <name>rtfdpackage</name>
    <message>
        <source>The data could not be flushed to the disk.</source>
        <translation>Les données n’ont pas pu être écrites sur le disque.</translation>
    </message>
    <message>
        <source>The document “%1” could not be saved because an attachment has an unusable name: “%2”.</source>
        <translation>Le document «&#xa0;%1&#xa0;» n’a pas pu être enregistré, car une pièce jointe porte un nom inutilisable&#xa0;: «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>The document “%1” could not be saved because its folder does not exist.</source>
        <translation>Le document «&#xa0;%1&#xa0;» n’a pas pu être enregistré, car son dossier n’existe pas.</translation>
    </message>
    <message>
        <source>The document “%1” could not be saved: %2</source>
        <translation>Le document «&#xa0;%1&#xa0;» n’a pas pu être enregistré&#xa0;: %2</translation>
    </message>
    <message>
        <source>The document “%1” could not be replaced.</source>
        <translation>Le document «&#xa0;%1&#xa0;» n’a pas pu être remplacé.</translation>
    </message>
    <message>
        <source>The document “%1” could not be saved in its place.</source>
        <translation>Le document «&#xa0;%1&#xa0;» n’a pas pu être enregistré à son emplacement.</translation>
    </message>
</context>
<context>
    <name>safefile</name>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n’est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>it is too large to be a notes file</source>
        <translation>il est trop volumineux pour être un fichier de notes</translation>
    </message>
    <message>
        <source>the copy could not be written whole</source>
        <translation>la copie n’a pas pu être écrite en entier</translation>
    </message>
</context>
<context>
    <name>safefile::Target</name>
    <message>
        <source>it is a link to something that is not a regular file</source>
        <translation>c’est un lien vers quelque chose qui n’est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n’est pas un fichier ordinaire</translation>
    </message>
</context>
<context>
    <name>texts</name>
    <message>
        <source>Backups in: %1</source>
        <translation>Sauvegardes dans&#xa0;: %1</translation>
    </message>
</context>
</TS>
