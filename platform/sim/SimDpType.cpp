/*
 * Builds the element tree of a data point type as a flat list and finds entries in it by path or
 * by id. The constructor puts the root first, addElement appends behind it and nothing is removed,
 * so an id stays the position of its entry, counted from 1. addElement uses both look-ups to tell
 * existing parents from missing ones.
 */
#include "SimDpType.h"

#include <QStringList>

SimDpType::SimDpType(DpTypeId id, const QString& name, VariableType rootValueType)
    : m_id(id)
    , m_name(name)
{
    m_elements.append(Element { DpIdentifier::RootElement, QString(), rootValueType });
}

bool SimDpType::addElement(const QString& path, VariableType valueType, QString& error)
{
    const QString clean = path.startsWith(QLatin1Char('.')) ? path.mid(1) : path;
    const QStringList parts = clean.split(QLatin1Char('.'));
    if (clean.isEmpty() || parts.contains(QString())) {
        error = QStringLiteral("malformed element path \"%1\"").arg(path);
        return false;
    }
    // A root with a value is itself the leaf, so nothing may hang below it.
    if (m_elements.first().valueType != NOTYPE_VAR) {
        error = QStringLiteral("type %1 has a value at its root and no further elements").arg(m_name);
        return false;
    }
    if (valueType == NOTYPE_VAR) {
        error = QStringLiteral("element \"%1\" has no value type").arg(path);
        return false;
    }
    if (m_elements.size() >= 32000) {
        error = QStringLiteral("too many elements in type %1").arg(m_name);
        return false;
    }
    // Walks down the path and appends what is missing: on a fresh type "a.b" adds "a" as 2 and
    // "a.b" as 3, a later "a.c" adds only itself as 4. Parents are stored before their children,
    // so both refusals below come before anything was appended and leave the list as it was.
    QString prefix;
    for (int i = 0; i < parts.size(); ++i) {
        prefix = i == 0 ? parts.at(0) : prefix + QLatin1Char('.') + parts.at(i);
        const bool leaf = i == parts.size() - 1;
        const DpElementId existing = elementId(prefix);
        if (existing != 0) {
            if (leaf || element(existing)->valueType != NOTYPE_VAR) {
                error = leaf ? QStringLiteral("duplicate element \"%1\"").arg(prefix)
                             : QStringLiteral("element \"%1\" is a leaf and cannot hold \"%2\"").arg(prefix, clean);
                return false;
            }
            continue;
        }
        m_elements.append(Element { DpElementId(m_elements.size() + 1), prefix, leaf ? valueType : NOTYPE_VAR });
    }
    return true;
}

DpElementId SimDpType::elementId(const QString& path) const
{
    const QString clean = path.startsWith(QLatin1Char('.')) ? path.mid(1) : path;
    for (const Element& element : m_elements) {
        if (element.path == clean)
            return element.id;
    }
    return 0;
}

const SimDpType::Element* SimDpType::element(DpElementId id) const
{
    // Ids are positions from 1.
    if (id < 1 || id > m_elements.size())
        return nullptr;
    return &m_elements.at(id - 1);
}
