/*
 * Builds repeatable texts from randomly drawn words.
 */
#include "BenchTexts.h"

#include <QRandomGenerator>

QStringList BenchTexts::fromWords(const QStringList& words, int count, int length)
{
    QRandomGenerator random(1);
    QStringList result;
    for (int index = 0; index < count; ++index) {
        QString text;
        while (text.size() < length) {
            text += words.at(random.bounded(words.size())) + QLatin1Char(' ');
        }
        // The loop adds whole words, so the cut may split the last one or leave a trailing blank.
        text.truncate(length);
        result << text;
    }
    return result;
}
