#pragma once

#include "Constants.h"

#include <QString>

class AlarmsProxyModelPrivate;
class ProxyModelConfiguration;
class UserSettings;

// What a view's user settings do to its proxy: checked against the configuration's columns (and, with grouping rules,
// against the shared model), applied as columns, sort keys, one row per pair and the grouping chain, collected back
// from the proxy, and carried over a source-mode switch. Settings that do not fit change nothing.
// Threads: UI thread only. Ownership: borrows the proxy's private side for one call.
class AlarmsProxyUserSettings
{
public:
    explicit AlarmsProxyUserSettings(AlarmsProxyModelPrivate& proxy)
        : d(proxy)
    {
    }

    // False with the first problem in error when the settings do not fit.
    bool validate(const UserSettings& settings, QString& error) const;
    // Settings that passed validate.
    void apply(const UserSettings& settings);
    void collect(UserSettings& settings) const;
    // The shared model of the mode (the inner proxy's with grouping) with the settings the proxy had before; settings
    // that do not fit the new model stay unapplied, with a Warning.
    void switchSourceMode(Constants::SourceMode mode);

private:
    static bool validateColumnTitles(
        const ProxyModelConfiguration& config, const UserSettings& settings, QString& error);
    static QString checkTitle(const ProxyModelConfiguration& config, const QString& title);
    void applyWithoutGrouping(const UserSettings& settings);

    AlarmsProxyModelPrivate& d;
};
