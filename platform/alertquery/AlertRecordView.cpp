/*
 * Defines the virtual destructor through which implementations are destroyed by base pointer.
 */
#include "AlertRecordView.h"

AlertRecordView::~AlertRecordView() = default;
