#pragma once

#include <QPair>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <functional>

class RecVar;
class Variable;

// A simulated project for the panel tests: system System1, alarm-screen configurations as data points
// ("<dp>.ConfigJSON") and project levels in a temporary folder, whose "bin/plugins" folders hold copies of built
// plug-ins under the names a test chooses ("<name>.so"), and CTRL functions. UI thread only.
class PanelTestProject
{
public:
    // A plug-in file to copy: the name it gets (without suffix) and the built file.
    using PluginFile = QPair<QString, QString>;

    PanelTestProject();
    ~PanelTestProject();

    // The next level; without `withFolder` it has no plugins folder. Returns the level's plugins folder.
    QString addLevel(const QVector<PluginFile>& plugins, bool withFolder = true);
    void addConfig(const QString& dpName, const QString& json);
    // A CTRL function of library `library` that answers with what `handler` returns (owned by the caller).
    void addCtrlFunction(
        const QString& library, const QString& function, const std::function<Variable*(const RecVar&)>& handler);
    // Replaces the runtime's project with this one; false with `error` when something could not be made.
    bool install(QString* error);
    QString rootPath() const;

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QStringList m_levels;
    QVector<QPair<QString, QString>> m_configs;
    struct CtrlFunction
    {
        QString library;
        QString function;
        std::function<Variable*(const RecVar&)> handler;
    };
    QVector<CtrlFunction> m_functions;
    QString m_error;
};
