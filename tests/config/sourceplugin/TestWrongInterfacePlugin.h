#pragma once

#include <QObject>

// A Qt plug-in of another interface, which the source configuration must refuse.
class TestWrongInterfacePlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Tavik.Qrt.Mvk.Morlen.AlarmScreen.SomethingElse")
};
