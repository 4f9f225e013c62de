// Text cursors stop blinking a while after the last input, as GTK's do, and
// blink again at the next one: a note left with the focus does not wake the
// program twice a second all day.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class CursorRest final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CursorRest)
public:
    // Watches the input of the whole application.
    explicit CursorRest(int restAfterMs = defaultRestAfterMs, QObject* parent = nullptr);
    ~CursorRest() override;

    [[nodiscard]] bool isResting() const { return m_resting; }

    static constexpr int defaultRestAfterMs = 10000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();
    void wake();

    const int m_restAfterMs;
    QTimer m_timer;
    QElapsedTimer m_sinceInput;
    int m_flashTime = 0;
    bool m_resting = false;
};
