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
    struct Range
    {
        int detail = 1; // alert range number, from 1
        LangText text;
        LangText abbr;
        int prior = 0; // 0..255
        int ackType = 0;
        bool ackable = true;
        bool ackOblig = false;
        QString cameColor; // colour database names, may blink
        QString cameForeColor;
        QString wentColor;
        QString wentForeColor;
        QString fontStyle;
        QString panel;
        QStringList panelParams;
        int dest = 0;
        bool sum = false;
    };

    QVector<Range> ranges;

    const Range* range(int detail) const;
};
