#pragma once

#include <QString>
#include <cstdint>

// Bowlers in name order, as the bowler screen browses them: last name, then
// first name (letter case ignored; a missing name comes first), then the
// identifier. Each step is a few indexed lookups of one row each, whatever
// the number of bowlers; nothing reads the whole table.
struct NameOrderStep {
    enum class Status {
        Found,    // id is the bowler reached
        NotFound, // no bowler at all, or none with the identifier stepped from
        Failed    // the database could not be read; error says why
    };
    Status status = Status::NotFound;
    int32_t id = 0;
    QString error{};
};

// The first bowler in name order.
NameOrderStep FirstBowlerByName();
// The bowler after (before) the one with that identifier; on the last (first)
// bowler the step stays on it.
NameOrderStep NextBowlerByName(int32_t currentId);
NameOrderStep PreviousBowlerByName(int32_t currentId);
