#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class MappingVar;
class Variable;

// A popup menu as a CTRL function describes it in its answer to a mouse event: a mapping with the keys "menu" (the
// items as JSON text), "menuX" and "menuY" (where to show it). Parsed at once into a tree of items; every fault is
// logged at Critical with the function's name and the place of the faulty item (e.g. "root - cascade(File) - "),
// and leaves the description invalid. A fault at the top level ends the parse; inside a cascade every sibling is
// still parsed, so that all faults of a sub-menu are reported together.
//
// The root logs into the buffer of the producer it is given, every item into its parent's buffer. Items are shared
// between copies; an item's parent pointer is only used while parsing (for the place in messages).
//
// Threads: built and read in the UI thread (inside the CTRL result callback).
class ALARMMODELS_EXPORT MenuDescription : public MsgLoggingProducer
{
public:
    enum ItemType { Root = 0, Label = 1, Separator = 2, Push = 3, Check = 4, Cascade = 5 };

    // functionName serves only the messages; result may be null (the function returned nothing).
    MenuDescription(const MsgLoggingProducer* logParent, const QString& functionName, const Variable* result);
    MenuDescription(const MenuDescription& other);
    MenuDescription(MenuDescription&& other) noexcept;
    MenuDescription& operator=(const MenuDescription& other);
    MenuDescription& operator=(MenuDescription&& other) noexcept;
    ~MenuDescription() override;

    bool isValid() const { return m_valid; }
    int getMenuX() const { return m_menuX; }
    int getMenuY() const { return m_menuY; }

    // The tree, for whoever shows the menu: the entries of the root or of a cascade, in the order given.
    const QVector<QSharedPointer<MenuDescription>>& getItems() const { return m_items; }
    ItemType getType() const { return m_type; }
    const QString& getLabel() const { return m_label; }
    int getValue() const { return m_value; } // push and check entries
    bool isEnabled() const { return m_enabled; }
    bool isChecked() const { return m_checked; }

private:
    // One item of the JSON array; parent is the root or a cascade.
    MenuDescription(const MenuDescription* parent, const QJsonValue& item);

    bool parseMenu(const MappingVar& mapping, const QString& functionName);
    bool parseMenuPos(const MappingVar& mapping, const QString& functionName);
    bool parseType(const QJsonObject& object);
    bool parseCommon(const QJsonObject& object);
    void parseValue(const QJsonObject& object);
    void parseForCheckButton(const QJsonObject& object);
    void parseForCascade(const QJsonObject& object);
    void parseForType(const QJsonObject& object);
    bool getStringValue(const QJsonObject& object, const QString& key, QString& out) const;
    // Text forms of the ancestors, root first, each followed by " - ".
    QString parentHierarchy() const;
    QString toString() const;

    // The value of key when it has the expected type (a MixedVar counts as what it holds); null otherwise, with a
    // message for a wrong type and, when required, for a missing key.
    template <typename T>
    const T* getMapValue(
        const MappingVar& mapping, const char* key, int expectedType, bool required, const QString& functionName) const;

    const MenuDescription* m_parent = nullptr; // not owned; null for the root
    QVector<QSharedPointer<MenuDescription>> m_items;
    QString m_label;
    ItemType m_type = Root;
    int m_value = 0;
    int m_menuX = 0;
    int m_menuY = 0;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_valid = false;
};
