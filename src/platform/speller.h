// Spell checking through Enchant 2, the desktop's shared spelling layer: one
// dictionary at a time, the personal word list is Enchant's own, so a word
// added here is known to the other programs that use it. Built without Enchant,
// or run without any dictionary, it is simply inactive: no languages, and every
// word reads as correct. Nothing here throws or reports an error to the user.
#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Speller final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Speller)
public:
    static constexpr int maxSuggestions = 5;

    explicit Speller(QObject* parent = nullptr);
    ~Speller() override;

    // Installed dictionaries as language tags ("de_DE", "en_US"), sorted.
    [[nodiscard]] QStringList languages() const;
    // The loaded dictionary's tag; empty when none is loaded.
    [[nodiscard]] QString language() const { return m_language; }
    // Loads the dictionary for tag; false (and none loaded) when it cannot be.
    bool setLanguage(const QString& tag);

    // Whether checking is wanted; a dictionary must also be loaded for it to run.
    void setEnabled(bool on);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    [[nodiscard]] bool isActive() const;

    // True when inactive, and for the program's own names (its name, its
    // maker's, the cloud folder's, the font button's "Aa"), which its own texts
    // use. Answers are remembered until the language or the word lists change.
    [[nodiscard]] bool isCorrect(const QString& word);
    // At most maxSuggestions, best first; none when inactive.
    [[nodiscard]] QStringList suggestions(const QString& word) const;
    // Into the personal word list; the word is accepted for this session even
    // when the list cannot be written.
    void addToDictionary(const QString& word);
    // Accepted until the program ends.
    void ignore(const QString& word);

    // The language to start with: the locale's own when installed, then another
    // dictionary of its language, then English, else none.
    [[nodiscard]] static QString defaultLanguage(const QStringList& installed,
                                                 const QLocale& locale);
    // A language tag for a menu: "English (United States)".
    [[nodiscard]] static QString displayName(const QString& tag);

Q_SIGNALS:
    // Answers may differ from before: the language, the switch or a word list
    // changed.
    void changed();

private:
    void forgetAnswers();

    struct Backend;
    Backend& backend() const;
    // Made on the first question that needs Enchant.
    mutable std::unique_ptr<Backend> m_backend;
    mutable QStringList m_languages;
    QString m_language;
    bool m_enabled = true;
    QSet<QString> m_ignored;
    QSet<QString> m_ownWords;
    QHash<QString, bool> m_answers;
};
