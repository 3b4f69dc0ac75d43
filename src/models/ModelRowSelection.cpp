/*
 * Turns a list of model indices into nested maps of row numbers, one map per tree level, which
 * getChildRowSelection() walks down row by row.
 */
#include "ModelRowSelection.h"

namespace {
const int NothingSelected = -1;
}

ModelRowSelection::ModelRowSelection(ModelRowSelection&& other) noexcept
{
    m_rows.swap(other.m_rows);
}

ModelRowSelection& ModelRowSelection::operator=(ModelRowSelection&& other) noexcept
{
    if (this != &other) {
        m_rows.clear();
        m_rows.swap(other.m_rows);
    }
    return *this;
}

void ModelRowSelection::init(const QList<QModelIndex>& indices)
{
    m_rows.clear();
    if (indices.isEmpty()) {
        // An empty map selects everything below it, so an empty list needs the key -1 to mean
        // nothing.
        m_rows.insert(NothingSelected, ModelRowSelection());
        return;
    }
    for (const QModelIndex& index : indices) {
        const QModelIndex parent = index.parent();
        ModelRowSelection& level = parent.isValid() ? addSelectionOfIndex(parent, *this) : *this;
        if (!level.m_rows.contains(index.row())) {
            level.m_rows.insert(index.row(), ModelRowSelection());
        }
    }
}

const ModelRowSelection* ModelRowSelection::getChildRowSelection(int row) const
{
    // Everything below is selected, so the same object answers for each row at any depth.
    if (m_rows.isEmpty()) {
        return this;
    }
    if (row == NothingSelected) {
        return nullptr;
    }
    const auto it = m_rows.constFind(row);
    return it == m_rows.constEnd() ? nullptr : &it.value();
}

ModelRowSelection& ModelRowSelection::addSelectionOfIndex(const QModelIndex& index, ModelRowSelection& selection)
{
    const QModelIndex parent = index.parent();
    // Missing ancestors are added on the way: row 2 under row 5 gives 5 leading to 2.
    ModelRowSelection& level = parent.isValid() ? addSelectionOfIndex(parent, selection) : selection;
    // A row that is listed itself and also leads to a listed descendant selects only the listed descendants.
    return level.m_rows[index.row()];
}
