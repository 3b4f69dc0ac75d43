#pragma once

#include <QString>
#include <QVector>

// The process-wide table of property ids behind PropertyKey: every id is interned once under a small number, so that a
// key is two integers, equal ids compare by number, and the text order of two ids is read from ranks computed when an
// id is interned. Numbers and texts stay for the life of the process; a new id shifts the ranks of the ids after it
// but never changes the order of two ids already known, so sets sorted by rank stay sorted.
//
// Threads: any. Interning takes a mutex; each thread keeps a small cache of the id texts it asked for (hit when the
// same text data is passed again, as with the PropertyId constants) and a copy of the ranks, refreshed when it meets a
// number it does not know yet.
class PropertyKeyTable
{
public:
    // The number of id, interned on first use.
    static int intern(const QString& id);
    // The number of id, or -1 when it was never interned (no key, and so no stored value, has it).
    static int find(const QString& id);
    // The text of an interned number.
    static const QString& text(int number);
    // Whether the id of number a sorts before that of number b in QString ordering.
    static bool less(int a, int b) { return a != b && rank(a) < rank(b); }
    // The position of the id among all interned ids in QString ordering.
    static int rank(int number);
    // This thread's ranks by number, covering at least number: for comparing many keys with one look-up of the
    // thread's copy. Valid until the thread's next call that meets an unknown number.
    static const QVector<int>& ranks(int number);

    PropertyKeyTable() = delete;
};
