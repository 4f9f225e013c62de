#include "speller.h"

#ifdef QUILLMOTE_HAVE_ENCHANT
#include <enchant.h>
#endif

#include <algorithm>

namespace {

// Remembered answers are dropped wholesale past this many distinct words.
constexpr qsizetype maxAnswers = 100000;

} // namespace

#ifdef QUILLMOTE_HAVE_ENCHANT

struct Speller::Backend
{
    EnchantBroker* broker = enchant_broker_init();
    EnchantDict* dict = nullptr;

    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    ~Backend()
    {
        release();
        if (broker)
            enchant_broker_free(broker);
    }
    void release()
    {
        if (broker && dict)
            enchant_broker_free_dict(broker, dict);
        dict = nullptr;
    }
};

namespace {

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

struct Speller::Loaded
{
    std::unique_ptr<Backend> backend;
    QStringList languages;
    QString language;
};

namespace {

template<typename Backend>
QStringList installedLanguages([[maybe_unused]] Backend& backend)
{
    QStringList languages;
#ifdef QUILLMOTE_HAVE_ENCHANT
    if (backend.broker)
        enchant_broker_list_dicts(backend.broker, collectTag, &languages);
#endif
    std::sort(languages.begin(), languages.end());
    return languages;
}

// The dictionary for tag in place of the backend's one; false when there is
// none for it.
template<typename Backend>
bool loadDictionary([[maybe_unused]] Backend& backend, const QStringList& installed,
                    const QString& tag)
{
#ifdef QUILLMOTE_HAVE_ENCHANT
    backend.release();
    if (backend.broker && installed.contains(tag))
        backend.dict = enchant_broker_request_dict(backend.broker, tag.toUtf8().constData());
    return backend.dict != nullptr;
#else
    Q_UNUSED(installed)
    Q_UNUSED(tag)
    return false;
#endif
}

} // namespace

Speller::Speller(QObject* parent)
    : QObject(parent)
    , m_backend(std::make_unique<Backend>())
{
    m_languages = installedLanguages(*m_backend);
}

Speller::Speller(const QString& wanted, QObject* parent)
    : QObject(parent)
    , m_loaded(std::make_unique<Loaded>())
{
    m_loader = std::thread([wanted, locale = QLocale(), loaded = m_loaded.get()] {
        loaded->backend = std::make_unique<Backend>();
        loaded->languages = installedLanguages(*loaded->backend);
        const QString tag = loaded->languages.contains(wanted)
                                ? wanted
                                : defaultLanguage(loaded->languages, locale);
        if (loadDictionary(*loaded->backend, loaded->languages, tag))
            loaded->language = tag;
    });
}

Speller::~Speller()
{
    finishLoading();
}

void Speller::finishLoading() const
{
    if (!m_loader.joinable())
        return;
    m_loader.join();
    m_backend = std::move(m_loaded->backend);
    m_languages = std::move(m_loaded->languages);
    m_language = std::move(m_loaded->language);
    m_loaded.reset();
    forgetAnswers();
}

QStringList Speller::languages() const
{
    finishLoading();
    return m_languages;
}

QString Speller::language() const
{
    finishLoading();
    return m_language;
}

bool Speller::setLanguage(const QString& tag)
{
    finishLoading();
    if (tag == m_language && !tag.isEmpty())
        return true;
    m_language = loadDictionary(*m_backend, m_languages, tag) ? tag : QString();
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
    finishLoading();
    return m_enabled && !m_language.isEmpty();
}

bool Speller::isCorrect(const QString& word)
{
    if (!isActive() || word.isEmpty())
        return true;
    if (const auto it = m_answers.constFind(word); it != m_answers.cend())
        return *it;
    bool correct = m_ignored.contains(word);
#ifdef QUILLMOTE_HAVE_ENCHANT
    if (!correct) {
        const QByteArray utf8 = word.toUtf8();
        // Negative is an error of the dictionary: no reason to mark the word.
        correct = enchant_dict_check(m_backend->dict, utf8.constData(), utf8.size()) <= 0;
    }
#endif
    if (m_answers.size() >= maxAnswers)
        m_answers.clear();
    m_answers.insert(word, correct);
    return correct;
}

QStringList Speller::suggestions(const QString& word) const
{
    QStringList out;
#ifdef QUILLMOTE_HAVE_ENCHANT
    finishLoading();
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
    finishLoading();
    if (m_backend->dict) {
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

void Speller::forgetAnswers() const
{
    m_answers.clear();
}

QString Speller::defaultLanguage(const QStringList& installed, const QLocale& locale)
{
    const QString own = locale.name(); // "de_DE"
    if (installed.contains(own))
        return own;
    const QString prefix = own.section(u'_', 0, 0);
    const auto startsWith = [&installed](const QString& language) -> QString {
        for (const QString& tag : installed) {
            if (tag == language || tag.startsWith(language + u'_'))
                return tag;
        }
        return {};
    };
    if (const QString same = startsWith(prefix); !same.isEmpty() && !prefix.isEmpty())
        return same;
    if (installed.contains(QStringLiteral("en_US")))
        return QStringLiteral("en_US");
    return startsWith(QStringLiteral("en"));
}

QString Speller::displayName(const QString& tag)
{
    const QLocale locale(tag);
    if (locale.language() == QLocale::C)
        return tag;
    QString name = QLocale::languageToString(locale.language());
    if (tag.contains(u'_') || tag.contains(u'-'))
        name += u" (" + QLocale::territoryToString(locale.territory()) + u')';
    return name;
}
