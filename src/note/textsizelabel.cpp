/*
 * Shows a text size and reports it to assistive technology as a number. Constructing a label
 * registers a factory with QAccessible; when Qt asks for the label's interface, the factory
 * answers with an object that reads text and size straight from the label, so it holds no copy
 * that could go stale. setSize updates the label first and then announces the change.
 */
#include "textsizelabel.h"

#include "fonts.h"
#include "notetitle.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

namespace {

// A label whose number is its value: the size buttons change it.
class TextSizeLabelAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TextSizeLabelAccessible(TextSizeLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The value interface is a second base class, so the cast has to move the pointer to that
        // base before it becomes void*; a plain this would be the wrong address.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Value)
            return label()->text();
        return QAccessibleWidget::text(which);
    }

    [[nodiscard]] QVariant currentValue() const override { return label()->size(); }
    // Read only: the buttons beside it change the size.
    void setCurrentValue(const QVariant& /*value*/) override {}
    // Widened when the label's size lies outside the limits in Fonts, so the current value stays
    // within the range reported; the minimum does the same downwards.
    [[nodiscard]] QVariant maximumValue() const override
    {
        return std::max(Fonts::maxSize, label()->size());
    }
    [[nodiscard]] QVariant minimumValue() const override
    {
        return std::min(Fonts::minSize, label()->size());
    }
    [[nodiscard]] QVariant minimumStepSize() const override { return 1.0; }

private:
    [[nodiscard]] TextSizeLabel* label() const { return static_cast<TextSizeLabel*>(widget()); }
};

QAccessibleInterface* makeAccessible(const QString& className, QObject* object)
{
    // Null for any other class leaves the object to Qt's remaining factories.
    if (className == u"TextSizeLabel" && object && object->isWidgetType())
        return new TextSizeLabelAccessible(static_cast<TextSizeLabel*>(object));
    return nullptr;
}

} // namespace

TextSizeLabel::TextSizeLabel(QWidget* parent)
    : QLabel(parent)
{
    // Again for each application object: one that ends drops the factories.
    QAccessible::installFactory(makeAccessible);
}

void TextSizeLabel::setSize(double size)
{
    const QString shown = notetitle::sizeLabelText(size);
    // Compared before m_size is overwritten, since setting the same size again must stay silent.
    const bool changed = size != m_size;
    m_size = size;
    setText(shown);
    if (changed) {
        QAccessibleValueChangeEvent event(this, size);
        QAccessible::updateAccessibility(&event);
    }
}
