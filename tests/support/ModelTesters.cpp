/*
 * Follows sourceModel() from proxy to proxy until a model is no proxy or a proxy has no source; a
 * null model gives 0.
 */
#include "ModelTesters.h"

#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>

int attachModelTesters(QAbstractItemModel* model)
{
    int count = 0;
    while (model != nullptr) {
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
        ++count;
        const QAbstractProxyModel* proxy = qobject_cast<const QAbstractProxyModel*>(model);
        model = proxy != nullptr ? proxy->sourceModel() : nullptr;
    }
    return count;
}
