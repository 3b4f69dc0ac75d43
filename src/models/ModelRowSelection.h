#pragma once

#include "AlarmModelsExport.h"

#include <QList>
#include <QMap>
#include <QModelIndex>

// The selected rows of a tree-shaped view as a tree of row numbers, level by level, so that a walk over the view asks
// each level whether a row is selected and which of its children are. An empty level selects every row with all
// below it; a non-empty one selects exactly its keys, each with its own selection below; the key -1 selects nothing.
//
// A value type; UI thread only, like the indices it is built from.
class ALARMMODELS_EXPORT ModelRowSelection
{
public:
    ModelRowSelection() = default;
    ModelRowSelection(const ModelRowSelection& other) = default;
    ModelRowSelection(ModelRowSelection&& other) noexcept;
    ModelRowSelection& operator=(const ModelRowSelection& other) = default;
    ModelRowSelection& operator=(ModelRowSelection&& other) noexcept;

    // An empty list selects nothing. A listed row whose descendants are listed too selects only those descendants.
    void init(const QList<QModelIndex>& indices);
    // This selection when it selects every row, the selection below a selected row, null for a row not selected.
    const ModelRowSelection* getChildRowSelection(int row) const;
    // Everything selected again.
    void clear() { m_rows.clear(); }

private:
    // The selection below index, creating the path from the top level down to it.
    static ModelRowSelection& addSelectionOfIndex(const QModelIndex& index, ModelRowSelection& selection);

    QMap<int, ModelRowSelection> m_rows;
};
