// The text size between the size buttons of the top bar. A screen reader gets
// the size as the label's value, and hears of each change.
#pragma once

#include <QLabel>

class TextSizeLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextSizeLabel)
public:
    explicit TextSizeLabel(QWidget* parent = nullptr);

    // Shows the size in points, rounded as the top bar shows it.
    void setSize(double size);
    [[nodiscard]] double size() const { return m_size; }

private:
    double m_size = 0;
};
