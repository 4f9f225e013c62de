// Run under LANG=de_DE.UTF-8 (see CMakeLists.txt): the program's texts follow
// the system locale into German.
#include "../note/fakehost.h"
#include "appmenus.h"
#include "notecontroller.h"
#include "translations.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Separators are left out because they carry no text, so an expected list names just the rows with
// words, in menu order. A submenu counts as one row, its title; the rows inside it need a call of
// their own.
QStringList rowTexts(const QMenu& menu)
{
    QStringList result;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator())
            result.append(action->text());
    }
    return result;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Checked first so that a run without the German locale fails here with a plain reason and
        // not later in a long list of texts.
        QCOMPARE(qEnvironmentVariable("LANG"), u"de_DE.UTF-8"_s);
        // Has to come before a menu or a note is built, because a text is looked up when it is
        // created. The return value is the code of the language picked.
        QCOMPARE(translations::install(*QCoreApplication::instance()), u"de"_s);
        // A static setting, so it also holds for the note that deleteQuestionIsGerman() creates
        // later in this process.
        NoteController::setAnimationsEnabled(false);
    }

    // The list is compared by order and length as well as wording, so adding, moving or removing a
    // menu row means changing it here too. Two rows carry values from the state: noteCount 2 ends
    // up as "Notizen: 2", and backupFolder follows "Sicherungen in:".
    void commandMenuIsGerman()
    {
#ifdef Q_OS_MACOS
        QSKIP("the rows name macOS places there");
#endif
        menumodel::State state;
        state.noteCount = 2;
        state.gridSize = 10;
        state.backupFolder = u"/srv/notes/backups"_s;
        // The lambda holds a copy of the state, so the fields must be filled in before this line;
        // later changes to the local would not reach the menu.
        const AppMenus menus([state] { return state; }, {});
        QMenu menu;
        menus.fillCommandMenu(&menu);
        const QStringList expected{
            u"Über Quillmote"_s,
            u"Neue Notiz"_s,
            u"In Notizen suchen …"_s,
            u"Notizen ausblenden"_s,
            u"Notizen nach vorne holen"_s,
            u"Alle einklappen"_s,
            u"Alle ausklappen"_s,
            u"Notizen anordnen"_s,
            u"Erinnern …"_s,
            u"Erinnerung entfernen"_s,
            u"Immer im Vordergrund"_s,
            u"Hinter anderen Fenstern halten"_s,
            u"Auf allen Arbeitsflächen zeigen"_s,
            u"Magnetische Kanten"_s,
            u"Rechtschreibung"_s,
            u"Raster"_s,
            u"Beim Anmelden öffnen"_s,
            u"In der Taskleiste zeigen"_s,
            u"Im Infobereich zeigen"_s,
            u"Notizen importieren …"_s,
            u"Aus anderen Programmen importieren …"_s,
            u"Alle Notizen exportieren …"_s,
            u"Notizen neu laden"_s,
            u"Notizen wiederherstellen …"_s,
            u"Datei im Dateimanager zeigen"_s,
            u"Nach Updates suchen …"_s,
            u"Automatisch nach Updates suchen"_s,
            u"Auf diesem Computer gesichert"_s,
            u"Sicherungen in: /srv/notes/backups"_s,
            u"Notizen: 2"_s,
            u"Quillmote beenden"_s,
        };
        QCOMPARE(rowTexts(menu), expected);

        const QList<QAction*> actions = menu.actions();
        const auto grid = std::find_if(actions.begin(), actions.end(),
                                       [](QAction* a) { return a->text() == u"Raster"_s; });
        // The end check comes first, so a missing row fails the test before the iterator is
        // dereferenced. The submenu pointer is checked too, as the next comparison dereferences
        // it.
        QVERIFY(grid != actions.end() && (*grid)->menu());
        QCOMPARE(rowTexts(*(*grid)->menu()), (QStringList{u"Aus"_s, u"Fein (10 pt)"_s,
                                                          u"Normal (20 pt)"_s, u"Grob (40 pt)"_s}));
    }

    void deleteQuestionIsGerman()
    {
        FakeHost host;
        NoteData data;
        data.text = u"Einkaufsliste"_s;
        data.x = 100;
        data.y = 300;
        // The note keeps working with the host through a pointer. Being declared first, the host
        // is destroyed after the note.
        NoteController note(data, &host);
        note.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(note.window()));
        note.deleteNote();
        // The question is looked up right after deleteNote() returns, so that call must open it
        // without waiting for the answer.
        auto* box = note.window()->findChild<QMessageBox*>();
        QVERIFY(box);
        QCOMPARE(box->text(), u"Diese Notiz löschen?"_s);
        QCOMPARE(box->informativeText(), u"Das lässt sich nicht widerrufen."_s);
        QStringList buttons;
        for (const QAbstractButton* button : box->buttons())
            buttons.append(button->text());
        // The order of dialog buttons depends on the platform, so the texts are sorted before they
        // are compared.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"Abbrechen"_s, u"Löschen"_s}));
        QCOMPARE(box->defaultButton()->text(), u"Löschen"_s);
        // Cancels the question, so no dialog is still open when the note and its host are
        // destroyed.
        box->reject();
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
