#pragma once

#include "DpIdentifier.h"
#include "OaStubExport.h"
#include "Variable.h"

#include <QString>
#include <QVector>

// A data point type: element tree as a list of paths. Element 1 is the root (path ""), further ids follow in
// declaration order; a parent node gets its id when first needed. Leaves carry a value type, nodes NOTYPE_VAR.
class OASTUB_EXPORT SimDpType
{
public:
    struct Element
    {
        DpElementId id = 0;
        QString path; // "a.b", "" for the root
        VariableType valueType = NOTYPE_VAR;
    };

    SimDpType() = default;
    SimDpType(DpTypeId id, const QString& name, VariableType rootValueType = NOTYPE_VAR);

    DpTypeId id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QVector<Element>& elements() const { return m_elements; }

    // Adds a leaf (and missing parent nodes). False with `error` set for an empty, duplicate or malformed path or a
    // path below a leaf.
    bool addElement(const QString& path, VariableType valueType, QString& error);
    // Accepts "a.b" and ".a.b"; 0 when unknown.
    DpElementId elementId(const QString& path) const;
    const Element* element(DpElementId id) const;

private:
    DpTypeId m_id = 0;
    QString m_name;
    QVector<Element> m_elements;
};
