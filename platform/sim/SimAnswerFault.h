#pragma once

#include "CharString.h"

#include <QString>

// How the simulated runtime spoils the answers of one call kind (SimFaults::shapeAnswers).
// Element patterns are Unix wildcards over the item's element text without config part ("Sys1:pump1.state");
// an empty pattern matches no item.
struct SimAnswerFault
{
    enum class ErrorGroup { None, First, Middle, Last };

    // An extra group without items that carries an error, placed before, between or after the item groups
    // (Middle splits the items into two groups around it).
    ErrorGroup errorGroup = ErrorGroup::None;
    CharString errorText = "simulated error";
    int errorCode = 1;
    QString nullValueElements; // items without value
    QString flaggedElements; // items with the item flag set to flagValue
    quint32 flagValue = 1;
    QString missingElements; // items left out
    bool neverAnswer = false;
    int delayMs = 0; // added to the latency
    int splitMessages = 1; // the items spread over this many messages (one-shot answers)
    int remaining = -1; // answers still to spoil; -1 = all
};
