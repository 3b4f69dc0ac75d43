#pragma once

#include <QStringList>

class AlarmsProxyModelPrivate;
class UserSettings;

// The grouping chain of a view, seen from its outer proxy:
//
//   view -> outer proxy (sorts, maps columns; not the shared model's consumer)
//             -> GroupingAlarmsProxyModel (the tree of group rows; owns the inner proxy)
//                  -> inner proxy (filters, counts, holds the systems; the consumer) -> shared model
//
// Building it hands the view's systems, filters and counter to the inner proxy; dissolving it hands them back, so
// that the shared model keeps every system the view wishes and the counter goes on counting for the view.
// Threads: UI thread only. Ownership: borrows the outer proxy's private side for one call; the proxy owns the
// grouping model it makes.
class AlarmsProxyGroupingChain
{
public:
    explicit AlarmsProxyGroupingChain(AlarmsProxyModelPrivate& outer)
        : d(outer)
    {
    }

    void build(const UserSettings& settings);
    // New settings for an existing chain: columns on both proxies, the tree's rules, the sort.
    void update(const UserSettings& settings);
    // Back to a plain proxy over the shared model.
    void dissolve();
    // The counters change hands with their mirrors and signals: the view's counter goes on counting in the proxy
    // that holds the view's systems.
    static void exchangeCounters(AlarmsProxyModelPrivate& one, AlarmsProxyModelPrivate& other);

private:
    // The inner proxy's filters, wishes and connected systems become the outer proxy's; answers the inner proxy's
    // connected systems.
    QStringList takeOverInnerState();
    // Asks the shared model again for the systems the view wishes of those the inner proxy held.
    void reconnectWishedSystems(const QStringList& innerSystems);

    AlarmsProxyModelPrivate& d;
};
