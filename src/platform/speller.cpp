/*
 * Checks words against an Enchant dictionary, asking two in-memory word sets first and caching
 * each verdict. The broker starts only when the language list is first needed, and setLanguage()
 * then picks a dictionary from that list. Changing the language or ignoring a word can alter
 * verdicts, so both empty the cache before emitting changed().
 */
#include "speller.h"

#include "storepaths.h"
#include "wordsplit.h"

#ifdef QUILLMOTE_HAVE_ENCHANT
#include <enchant.h>
#endif

#include <algorithm>

namespace {

// Remembered answers are dropped wholesale past this many distinct words.
constexpr qsizetype maxAnswers = 100000;

} // namespace

#ifdef QUILLMOTE_HAVE_ENCHANT

// Owns the Enchant handles. Copying is deleted because two copies would free the same pair.
struct Speller::Backend
{
    EnchantBroker* broker = enchant_broker_init();
    EnchantDict* dict = nullptr;

    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    ~Backend()
    {
        // The dictionary is freed through its broker, so it must go first.
        release();
        if (broker)
            enchant_broker_free(broker);
    }
    void release()
    {
        if (broker && dict)
            enchant_broker_free_dict(broker, dict);
        // Nulled so that a later release(), from setLanguage() or the destructor, does not free it
        // twice.
        dict = nullptr;
    }
};

namespace {

// Runs once per dictionary listed. Two providers may both offer "en_US"; the tag is kept once.
void collectTag(const char* const tag, const char* const, const char* const, const char* const,
                void* data)
{
    auto* tags = static_cast<QStringList*>(data);
    const QString name = QString::fromUtf8(tag);
    if (!name.isEmpty() && !tags->contains(name))
        tags->append(name);
}

} // namespace

#else

struct Speller::Backend
{};

#endif

Speller::Speller(QObject* parent)
    : QObject(parent)
    , m_ownWords{QStringLiteral("Quillmote"), QStringLiteral("Varnholt"),
                 QStringLiteral("Nextcloud"), QStringLiteral("Aa")}
{
    // The folder's name stands in the welcome note and the storage line.
    const QStringList cloudWords = wordsplit::words(storepaths::cloudDisplayName());
    for (const QString& word : cloudWords)
        m_ownWords.insert(word);
}

// Defaulted here because destroying m_backend needs the complete Backend type.
Speller::~Speller() = default;

Speller::Backend& Speller::backend() const
{
    // Enchant loads its providers and looks through their dictionary folders:
    // a start with spelling in no menu yet need not wait for that.
    if (!m_backend) {
        m_backend = std::make_unique<Backend>();
#ifdef QUILLMOTE_HAVE_ENCHANT
        if (m_backend->broker)
            enchant_broker_list_dicts(m_backend->broker, collectTag, &m_languages);
#endif
        std::sort(m_languages.begin(), m_languages.end());
    }
    return *m_backend;
}

QStringList Speller::languages() const
{
    (void)backend();
    return m_languages;
}

bool Speller::setLanguage(const QString& tag)
{
    // An empty tag is let through, so clearing the language runs the full path below.
    if (tag == m_language && !tag.isEmpty())
        return true;
#ifdef QUILLMOTE_HAVE_ENCHANT
    Backend& enchant = backend();
    // The old dictionary goes before the new one is requested: an unknown tag or failed request
    // leaves no language set, not the previous one.
    enchant.release();
    m_language.clear();
    if (enchant.broker && m_languages.contains(tag))
        enchant.dict = enchant_broker_request_dict(enchant.broker, tag.toUtf8().constData());
    if (enchant.dict)
        m_language = tag;
#endif
    forgetAnswers();
    Q_EMIT changed();
    return !m_language.isEmpty();
}

void Speller::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    Q_EMIT changed();
}

bool Speller::isActive() const
{
    // With Enchant, a language is set only together with a non-null dictionary. isCorrect() and
    // suggestions() rely on this when they use m_backend->dict unchecked.
    return m_enabled && !m_language.isEmpty();
}

bool Speller::isCorrect(const QString& word)
{
    if (!isActive() || word.isEmpty())
        return true;
    // The cache is asked before the word sets, so a word added to a set later needs
    // forgetAnswers() to take effect.
    if (const auto it = m_answers.constFind(word); it != m_answers.cend())
        return *it;
    bool correct = m_ignored.contains(word) || m_ownWords.contains(word);
#ifdef QUILLMOTE_HAVE_ENCHANT
    // Enchant returns 0 for a known word and a positive number for an unknown one.
    if (!correct) {
        const QByteArray utf8 = word.toUtf8();
        // Negative is an error of the dictionary: no reason to mark the word.
        correct = enchant_dict_check(m_backend->dict, utf8.constData(), utf8.size()) <= 0;
    }
#endif
    // Checked before inserting: with 100000 answers held, the cache is emptied and then holds just
    // this one.
    if (m_answers.size() >= maxAnswers)
        m_answers.clear();
    m_answers.insert(word, correct);
    return correct;
}

QStringList Speller::suggestions(const QString& word) const
{
    QStringList out;
#ifdef QUILLMOTE_HAVE_ENCHANT
    if (!isActive() || word.isEmpty())
        return out;
    const QByteArray utf8 = word.toUtf8();
    size_t count = 0;
    char** list = enchant_dict_suggest(m_backend->dict, utf8.constData(), utf8.size(), &count);
    for (size_t i = 0; list && i < count && out.size() < maxSuggestions; ++i)
        out.append(QString::fromUtf8(list[i]));
    if (list)
        enchant_dict_free_string_list(m_backend->dict, list);
#else
    Q_UNUSED(word)
#endif
    return out;
}

void Speller::addToDictionary(const QString& word)
{
    if (word.isEmpty())
        return;
#ifdef QUILLMOTE_HAVE_ENCHANT
    // Tests m_backend directly, since backend() would start Enchant merely to find no dictionary
    // chosen.
    if (m_backend && m_backend->dict) {
        const QByteArray utf8 = word.toUtf8();
        // Enchant keeps the word for the session even when its file cannot be
        // written; the ignore list below covers a dictionary that refuses it.
        enchant_dict_add(m_backend->dict, utf8.constData(), utf8.size());
    }
#endif
    ignore(word);
}

void Speller::ignore(const QString& word)
{
    if (word.isEmpty())
        return;
    m_ignored.insert(word);
    forgetAnswers();
    Q_EMIT changed();
}

void Speller::forgetAnswers()
{
    m_answers.clear();
}

QString Speller::defaultLanguage(const QStringList& installed, const QLocale& locale)
{
    const QString own = locale.name(); // "de_DE"
    if (installed.contains(own))
        return own;
    // For "de_AT" with only "de_CH" and "de_DE" installed, the prefix "de" yields whichever comes
    // first in the list.
    const QString prefix = own.section(u'_', 0, 0);
    const auto startsWith = [&installed](const QString& language) -> QString {
        for (const QString& tag : installed) {
            // The underscore keeps "fi" from matching "fil_PH".
            if (tag == language || tag.startsWith(language + u'_'))
                return tag;
        }
        return {};
    };
    if (const QString same = startsWith(prefix); !same.isEmpty() && !prefix.isEmpty())
        return same;
    if (installed.contains(QStringLiteral("en_US")))
        return QStringLiteral("en_US");
    // Any other English, such as "en_GB", or an empty string when there is none.
    return startsWith(QStringLiteral("en"));
}

QString Speller::displayName(const QString& tag)
{
    const QLocale locale(tag);
    // QLocale falls back to C for a tag it cannot interpret, so the raw tag is shown.
    if (locale.language() == QLocale::C)
        return tag;
    QString name = QLocale::languageToString(locale.language());
    // "de_DE" becomes "German (Germany)", while plain "de" stays "German" without a territory the
    // tag never named.
    if (tag.contains(u'_') || tag.contains(u'-'))
        name += u" (" + QLocale::territoryToString(locale.territory()) + u')';
    return name;
}
