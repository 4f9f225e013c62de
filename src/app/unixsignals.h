// Termination signals (SIGTERM, SIGINT, SIGHUP) turned into a Qt signal on the
// main thread. The handler only writes the signal number into a pipe; a socket
// notifier reads it in the event loop, where saving is safe.
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

class UnixSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnixSignals)
public:
    explicit UnixSignals(QObject* parent = nullptr);
    ~UnixSignals() override;

    // False when the pipe or the handlers could not be set up.
    [[nodiscard]] bool isActive() const { return m_notifier != nullptr; }
    // A signal arrived that the event loop has not handled yet.
    [[nodiscard]] bool isPending() const;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readSignals();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
