// The about panel: icon, name, version and the centred credits.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

struct Credits
{
    QString company; // "Varnholt"
    QString host;    // the maker's host name, shown as the link
    QUrl website;    // https://<host>
    QString privacy; // the privacy statement
};

namespace about {

// The credits as centred rich text in four runs: "Made by <company>", the host
// as a link to the website (left out for a placeholder host), "Privacy", then
// the statement in the smaller type and secondaryColor.
[[nodiscard]] QString creditsHtml(const Credits& credits, const QString& secondaryColor);

// The version shown: "0" when unknown.
[[nodiscard]] QString displayVersion(const QString& appVersion);

} // namespace about

class AboutDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutDialog)
public:
    AboutDialog(const QString& appVersion, const Credits& credits, QWidget* parent = nullptr);

    // Builds the panel afresh (closing an open one) and brings it to the front.
    static void present(const QString& appVersion, const Credits& credits);
};
