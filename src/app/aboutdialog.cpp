/*
 * Builds the about panel as a fixed-size column of labels above a Close button. The constructor
 * passes the version through displayVersion() and the credits through creditsHtml(), whose rich
 * text fills a single label. Between calls, present() remembers the open panel in a guarded
 * pointer, so a new one replaces it.
 */
#include "aboutdialog.h"

#include "appmenus.h"
#include "brand.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace about {

QString creditsHtml(const Credits& credits, const QString& secondaryColor)
{
    // A build without a real host shows no address rather than a placeholder.
    QString website;
    if (!Brand::isPlaceholderHost(credits.host)) {
        // Encoded as a URL first, then escaped for HTML, so that a quote or ampersand cannot break
        // the quoted attribute.
        website = u"<br><a href=\"" + credits.website.toString(QUrl::FullyEncoded).toHtmlEscaped() +
                  u"\">" + credits.host.toHtmlEscaped() + u"</a>";
    }
    return u"<div align=\"center\" style=\"font-size: 11pt;\">" +
           QCoreApplication::translate("About", "Made by %1").arg(credits.company.toHtmlEscaped()) +
           website + u"<br><br>" + QCoreApplication::translate("About", "Privacy") +
           u"<br><span style=\"font-size: 10pt; color: " + secondaryColor.toHtmlEscaped() +
           u";\">" + credits.privacy.toHtmlEscaped() + u"</span></div>";
}

QString displayVersion(const QString& appVersion)
{
    // Blank text counts as unknown: " 1.2 " gives "1.2", while spaces alone give "0".
    return appVersion.trimmed().isEmpty() ? QStringLiteral("0") : appVersion.trimmed();
}

} // namespace about

AboutDialog::AboutDialog(const QString& appVersion, const Credits& credits, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("About Quillmote"));
    setWindowIcon(appmenus::programIcon());

    auto* icon = new QLabel(this);
    icon->setPixmap(appmenus::programIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);

    auto* name = new QLabel(QStringLiteral("Quillmote"), this);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);

    auto* version = new QLabel(tr("Version %1").arg(about::displayVersion(appVersion)), this);
    version->setAlignment(Qt::AlignCenter);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* creditsLabel = new QLabel(this);
    creditsLabel->setObjectName(QStringLiteral("credits"));
    creditsLabel->setTextFormat(Qt::RichText);
    creditsLabel->setWordWrap(true);
    creditsLabel->setAlignment(Qt::AlignCenter);
    creditsLabel->setOpenExternalLinks(true);
    creditsLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The colour is written into the HTML as a name, so a later palette change does not reach this
    // text.
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    creditsLabel->setText(about::creditsHtml(credits, secondary.name()));
    // Gives the wrapped text a definite width, from which the layout works out the fixed dialog
    // height.
    creditsLabel->setFixedWidth(300);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box emits rejected() when it is pressed.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(creditsLabel);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::present(const QString& appVersion, const Credits& credits)
{
    // Becomes null by itself once the dialog is destroyed, so a panel the user closed is not
    // touched again.
    static QPointer<AboutDialog> current;
    if (current)
        current->close();
    current = new AboutDialog(appVersion, credits);
    // The dialog has no parent to delete it; closing it frees it.
    current->setAttribute(Qt::WA_DeleteOnClose);
    current->show();
    current->raise();
    current->activateWindow();
}
