#pragma once

class QAbstractItemModel;

// Attaches a QAbstractItemModelTester to the model and to every model below it (the source models of proxies, down
// to the first model that is not a proxy). Each tester is a child of its model and reports through Qt Test.
// Returns the number of testers attached.
int attachModelTesters(QAbstractItemModel* model);
