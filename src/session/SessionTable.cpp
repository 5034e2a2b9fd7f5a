/*
 * Maps each id to a guarded session pointer while List keeps the order and current id, so a
 * destroyed session reads back as nullptr. Add and IdOf keep each session under at most one id.
 */
#include "session/SessionTable.h"

#include "session/Connection.h"

#include <stdexcept>

TSessionTable::TId TSessionTable::Add(TConnection* s) {
    if (!s) return 0;
    // A session already listed keeps its id instead of getting a second one.
    if (const TId known = IdOf(s)) return known;
    const TId id = List.NewId();
    FById[id] = s;
    List.Append(id);
    return id;
}

void TSessionTable::Remove(const TConnection* s) {
    RemoveId(IdOf(s));
}

void TSessionTable::RemoveId(TId id) {
    if (id == 0) return;
    List.Remove(id);
    FById.erase(id);
}

void TSessionTable::Clear() {
    List.Clear();
    FById.clear();
}

TConnection* TSessionTable::Find(TId id) const {
    const auto it = FById.find(id);
    return it == FById.end() ? nullptr : it->second.data();
}

TSessionTable::TId TSessionTable::IdOf(const TConnection* s) const {
    if (!s) return 0;
    // Linear search; a destroyed session's guarded pointer no longer matches, so its entry stays
    // until removed by id.
    for (const auto& [id, p] : FById)
        if (p.data() == s) return id;
    return 0;
}

TConnection* TSessionTable::at(std::size_t index) const {
    // Unlike operator[], an index past the end throws.
    if (index >= size()) throw std::out_of_range("TSessionTable::at");
    return (*this)[static_cast<int>(index)];
}

std::vector<TConnection*> TSessionTable::All() const {
    std::vector<TConnection*> all;
    for (TConnection* s : *this)
        all.push_back(s);
    return all;
}
