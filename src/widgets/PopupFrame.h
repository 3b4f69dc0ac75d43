#pragma once

#include "AlarmModelsExport.h"

#include <QFrame>

// A frameless popup window with a raised box frame that opens under the widget that toggles it (usually a tool
// button), kept inside that widget's screen horizontally. Like every Qt popup it also closes on a click elsewhere.
// Base of the source panel's popups.
//
// UI thread only. Owned by its Qt parent.
class ALARMMODELS_EXPORT PopupFrame : public QFrame
{
    Q_OBJECT

public:
    explicit PopupFrame(QWidget* parent);

    // Hides the popup when it is shown or the anchor is hidden; otherwise shows it under the anchor's bottom-left
    // corner, moved left or right as far as needed to stay on the anchor's screen. A null anchor does nothing.
    virtual void togglePopup(QWidget* anchor);
};
