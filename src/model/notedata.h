// The record of one note and the top level of the store file, as plain values.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

struct NoteData
{
    QUuid id = QUuid::createUuid();
    QString text;
    // Frame in design coordinates: origin bottom-left of the primary screen, y up.
    double x = 200;
    double y = 400;
    double w = 240;
    double h = 220;
    qint64 colorIndex = 0;
    QString fontName = QStringLiteral("System");
    double fontSize = 14;
    // Absence is a state of its own: an absent field is not written to the file.
    std::optional<QByteArray> rtfd;
    std::optional<bool> translucent;
    std::optional<bool> collapsed;
    std::optional<double> expandedHeight;

    friend bool operator==(const NoteData&, const NoteData&) = default;
};

struct StoreFile
{
    qint64 version = 1;
    std::vector<NoteData> notes;

    friend bool operator==(const StoreFile&, const StoreFile&) = default;
};
