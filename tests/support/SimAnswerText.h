#pragma once

#include <QString>

class DpItemGroup;
class DpMsgAnswer;
class Variable;

// Answers of the simulated manager as compact text, so that one comparison shows a whole answer:
// groups joined by " | ", items "element=value" ("null" without value, "!flag" with a flag), errors "ERR(text)".
class SimAnswerText
{
public:
    static QString of(const DpMsgAnswer& answer);
    static QString of(const DpItemGroup& group);
    static QString of(const Variable* value);
};
