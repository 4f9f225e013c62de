// The title label of the top bar: clicks and drags on it reach the bar beneath,
// and a text too long for it is cut at the tail with an ellipsis.
#pragma once

#include <QLabel>

class QFontMetrics;

class PassthroughLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PassthroughLabel)
public:
    explicit PassthroughLabel(QWidget* parent = nullptr);

    // The whole text; what is painted may be elided.
    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const { return m_fullText; }

    [[nodiscard]] QSize minimumSizeHint() const override;

    // What a label `width` wide shows of text: one line, cut at the tail.
    [[nodiscard]] static QString elidedLine(const QString& text, const QFontMetrics& metrics,
                                            int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateElision();

    QString m_fullText;
};
