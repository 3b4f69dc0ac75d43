/*
 * Adds no cleanup of its own; destruction is left to DpItemGroup.
 */
#include "AnswerGroup.h"

AnswerGroup::~AnswerGroup() = default;
