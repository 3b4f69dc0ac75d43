#pragma once

#include <QStringList>

// Cell texts for the matching benchmarks: words drawn at random (seeded, so every run matches the same texts) and
// joined by blanks up to the length.
class BenchTexts
{
public:
    static QStringList fromWords(const QStringList& words, int count, int length);
};
