// The one step of the update check that needs the network: a GET of the feed.
// It lives in a module of its own (src/fetch) that is loaded when the first
// check is due, so a start that checks nothing maps no network library.
#pragma once

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

class FeedFetch
{
public:
    using Done = std::function<void(std::optional<QByteArray>)>;

    virtual ~FeedFetch() = default;

    // GET of feed, bypassing every cache, given up after transferTimeout
    // without data. done runs later on the calling thread with the body of a
    // 200 answer, or none on any failure; never once this object is gone.
    virtual void get(const QUrl& feed, std::chrono::milliseconds transferTimeout, Done done) = 0;
};

namespace feedfetch {

// Changed with FeedFetch, so that a module of another build is refused.
inline constexpr int interfaceVersion = 1;

// The module's entries, extern "C":
// A fetch owned by parent (a QObject), or null for another interfaceVersion.
using Create = FeedFetch* (*)(int version, QObject* parent);
inline constexpr char createEntry[] = "quillmote_fetch_create";
// Loads the TLS library and its settings; for a worker thread.
using Preload = void (*)();
inline constexpr char preloadEntry[] = "quillmote_fetch_preload";

} // namespace feedfetch
