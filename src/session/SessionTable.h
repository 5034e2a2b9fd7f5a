// The main window's sessions: the sessions themselves behind guarded
// pointers, in the order of the id list (session/core/SessionList), which
// also knows the current session and the activation order. The tabs and
// the session list's rows carry the same ids, so every view names a
// session, never a position kept in step with another list.
//
// `TCurrentSession` reads as the index of the current session (-1 none) and
// takes an index when assigned; what it holds is the session's id.
#pragma once
#include "session/core/SessionList.h"

#include <QPointer>

#include <cstddef>
#include <iterator>
#include <map>
#include <vector>

class TConnection;

class TSessionTable {
public:
    using TId = session::TSessionId;
    session::TSessionList List;

    // Lists a session (at the end, least recently used) under a fresh id.
    TId Add(TConnection* s);
    // Takes a session out (by pointer or id); the current one gives way to
    // the most recently used of the rest.
    void Remove(const TConnection* s);
    void RemoveId(TId id);
    void Clear();

    // The session of an id: nullptr when it is gone or was never listed.
    TConnection* Find(TId id) const;
    TId IdOf(const TConnection* s) const;
    int IndexOf(const TConnection* s) const { return List.IndexOf(IdOf(s)); }
    TConnection* Current() const { return Find(List.Current()); }

    // In list order.
    std::size_t size() const { return List.Count(); }
    bool empty() const { return List.Empty(); }
    TConnection* operator[](int index) const { return Find(List.At(index)); }
    TConnection* at(std::size_t index) const;
    TConnection* back() const { return empty() ? nullptr : (*this)[int(size()) - 1]; }
    std::vector<TConnection*> All() const;
    // What the passes over every session take.
    operator std::vector<TConnection*>() const { return All(); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TConnection*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TConnection*;
        const_iterator(const TSessionTable* t, std::size_t i) : FTable(t), FIndex(i) {}
        TConnection* operator*() const { return (*FTable)[static_cast<int>(FIndex)]; }
        const_iterator& operator++() {
            ++FIndex;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return FIndex == o.FIndex; }
        bool operator!=(const const_iterator& o) const { return FIndex != o.FIndex; }

    private:
        const TSessionTable* FTable;
        std::size_t FIndex;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::map<TId, QPointer<TConnection>> FById;
};

// The current session seen as an index into the list order.
class TCurrentSession {
public:
    explicit TCurrentSession(TSessionTable& t) : FTable(t) {}
    TCurrentSession(const TCurrentSession&) = delete;
    operator int() const { return FTable.List.IndexOf(FTable.List.Current()); }
    // The session at `index` becomes current (-1 or outside: none).
    TCurrentSession& operator=(int index) {
        FTable.List.SetCurrent(FTable.List.At(index));
        return *this;
    }

private:
    TSessionTable& FTable;
};
