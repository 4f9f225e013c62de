// A note's owner for tests: counts change reports, keeps a note list and answers
// the placement preferences it is given.
#pragma once

#include "notehost.h"

#include <vector>

class FakeHost final : public NoteHost
{
public:
    void noteChanged() override { ++changes; }
    void remove(NoteController* note) override { removed.push_back(note); }
    [[nodiscard]] int gridSize() const override { return grid; }
    [[nodiscard]] bool magneticEdges() const override { return magnet; }
    [[nodiscard]] std::vector<NoteController*> noteList() const override { return notes; }
    [[nodiscard]] Speller* speller() const override { return spelling; }
    [[nodiscard]] bool notesShown() const override { return shown; }

    int changes = 0;
    int grid = 20;
    bool magnet = true;
    std::vector<NoteController*> notes;
    std::vector<NoteController*> removed;
    Speller* spelling = nullptr;
    bool shown = true;
};
