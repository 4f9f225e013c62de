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
#include <thread>

class Speller final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Speller)
public:
    static constexpr int maxSuggestions = 5;

    explicit Speller(QObject* parent = nullptr);
    // Finds the dictionaries and loads the one for `wanted` (when installed,
    // else defaultLanguage's for the system's locale) on a worker thread: tens
    // of milliseconds that the caller spends on other work. The first use of
    // the speller waits for them.
    Speller(const QString& wanted, QObject* parent);
    ~Speller() override;

    // Installed dictionaries as language tags ("de_DE", "en_US"), sorted.
    [[nodiscard]] QStringList languages() const;
    // The loaded dictionary's tag; empty when none is loaded.
    [[nodiscard]] QString language() const;
    // Loads the dictionary for tag; false (and none loaded) when it cannot be.
    bool setLanguage(const QString& tag);

    // Whether checking is wanted; a dictionary must also be loaded for it to run.
    void setEnabled(bool on);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    [[nodiscard]] bool isActive() const;

    // True when inactive. Answers are remembered until the language or the word
    // lists change.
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
    struct Backend;
    struct Loaded;

    void forgetAnswers() const;
    // Waits for a load on the worker thread, if any, and takes what it found.
    void finishLoading() const;

    // Mutable: a const look at the dictionaries waits for them to be loaded.
    mutable std::unique_ptr<Backend> m_backend;
    mutable QStringList m_languages;
    mutable QString m_language;
    mutable std::thread m_loader;
    mutable std::unique_ptr<Loaded> m_loaded; // written by m_loader until it is joined
    bool m_enabled = true;
    QSet<QString> m_ignored;
    mutable QHash<QString, bool> m_answers;
};
