/*
 * By default a discard does nothing, for readers that keep nothing.
 */
#include "SimSectionReader.h"

SimSectionReader::~SimSectionReader() = default;

void SimSectionReader::discard() { }
