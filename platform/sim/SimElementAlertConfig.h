#pragma once

#include "LangText.h"
#include "OaStubExport.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The alert configuration ("_alert_hdl") of one element: its ranges, each with the attributes that an alert of
// that range carries. Data of the project; alerts themselves are made by the alert simulation.
class OASTUB_EXPORT SimElementAlertConfig
{
public:
    // What an alert shows in one of its states: colour database names, which may blink.
    struct StateColors
    {
        QString color;
        QString foreColor;
    };

    struct Range
    {
        int detail = 1; // alert range number, from 1
        LangText text;
        LangText abbr;
        int prior = 0; // 0..255
        int ackType = 0;
        bool ackable = true;
        bool ackOblig = false;
        // An alert takes the colours of its state: its direction, and whether it waits for an acknowledgement
        // (so that blinking colours can say "acknowledge me" and a steady one "seen").
        StateColors cameUnack;
        StateColors cameAck;
        StateColors wentUnack;
        StateColors wentAck;
        QString fontStyle;
        QString panel;
        QStringList panelParams;
        int dest = 0;
        bool sum = false;

        const StateColors& colors(bool came, bool waitsForAck) const;
    };

    QVector<Range> ranges;

    const Range* range(int detail) const;
};
